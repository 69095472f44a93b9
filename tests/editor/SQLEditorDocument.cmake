# The SQL editor document and frame offscreen on the MariaDB test server.
tessaly_test(test_editor_document_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormSQLEditorTest.cpp
  LIBS tessaly_editor Qt6::Test)
