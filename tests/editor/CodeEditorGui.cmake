# The code editor document, the find and replace dialogs and the print preview, driven through
# the main window's commands offscreen.
tessaly_test(test_app_code_editor_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CodeEditorGuiTest.cpp
  LIBS tessaly_app Qt6::Test)
