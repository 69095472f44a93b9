# The engine connection's database string per dialect (no server) and its server description.
tessaly_test(test_sync_connection_info LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConnectionInfoTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.h ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
  LIBS tessaly_sync_data Qt6::Test)
