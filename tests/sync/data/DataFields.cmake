# The data comparer's column lists and its select, count and apply events on the test server.
tessaly_test(test_sync_data_fields LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DataFieldsServerTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.h ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
  LIBS tessaly_sync_data Qt6::Test)
