tessaly_test(test_driver_grid_binary_rows LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GridBinaryRowsServerTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DriverTestSupport.h ${CMAKE_CURRENT_LIST_DIR}/DriverTestSupport.cpp
  LIBS tessaly_data Qt6::Test)
target_include_directories(test_driver_grid_binary_rows PRIVATE ${CMAKE_SOURCE_DIR}/tests/data)
