# The SQL template store on disk (no display) and the templates dialog offscreen.
tessaly_test(test_editor_templates LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TemplatesTest.cpp
  LIBS tessaly_editor)
tessaly_test(test_editor_templates_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TemplatesGuiTest.cpp
  LIBS tessaly_editor Qt6::Test)
# The main window's "Templates" command inserting into the SQL editor.
tessaly_test(test_editor_templates_mainwindow LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TemplatesMainWindowTest.cpp
  LIBS tessaly_app)
