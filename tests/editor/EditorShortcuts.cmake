# The keys the menus show reach their commands whatever has the focus: the SQL text, the
# results grid (offscreen, through the main window).
tessaly_test(test_editor_shortcuts_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EditorShortcutsGuiTest.cpp
  LIBS tessaly_app Qt6::Test)
