tessaly_test(test_schema_compare_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SchemaCompareRunTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.h ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
  LIBS tessaly_sync_wizards)
