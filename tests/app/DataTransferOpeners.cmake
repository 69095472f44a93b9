# The navigator's data export and import managers against the test server.
tessaly_test(test_data_managers_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DataTransferOpenersTest.cpp
  LIBS tessaly_app Qt6::Test)
