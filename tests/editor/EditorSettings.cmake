# Typing auto-replace in the SQL editor frame, and the editor settings dialogs' values written
# to and read back from the editor settings file (offscreen).
tessaly_test(test_editor_settings_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EditorSettingsGuiTest.cpp
  LIBS tessaly_editor Qt6::Test)
