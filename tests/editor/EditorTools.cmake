# Multi replace and the syntax tree beside the editors: their plain rules, then both on the
# routine, code and SQL editors offscreen (with the Format command's scroll position).
tessaly_test(test_editor_tools LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EditorToolsTest.cpp
  LIBS tessaly_editor)
tessaly_test(test_editor_tools_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EditorToolsGuiTest.cpp
  LIBS tessaly_editor Qt6::Test)
