tessaly_test(test_data_grid_row_actions_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GridRowActionsServerTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.h ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
  LIBS tessaly_data Qt6::Test)
