# The query builder opened from the main window's Tools menu and from the SQL editor.
tessaly_test(test_app_query_builder_openers LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/QueryBuilderOpenersServerTest.cpp
  LIBS tessaly_app Qt6::Test)
