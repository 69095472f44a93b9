# The main window's SQL editor commands, offscreen.
tessaly_test(test_editor_mainwindow_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SQLEditorMainWindowTest.cpp
  LIBS tessaly_app)
