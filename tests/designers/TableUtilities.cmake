# The statement generator and the master/detail browser: their SQL without a server, then the
# generated statements and the detail pages on the test server.
tessaly_test(test_table_utilities LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TableUtilitiesTest.cpp
  LIBS tessaly_designers)
tessaly_test(test_table_utilities_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TableUtilitiesServerTest.cpp
  LIBS tessaly_app Qt6::Test)
