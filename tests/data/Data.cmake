tessaly_test(test_data_grid_sql LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GridSqlTest.cpp
  LIBS tessaly_data)
tessaly_test(test_data_grid_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FrameDataServerTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.h ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
  LIBS tessaly_data Qt6::Test)
tessaly_test(test_data_grid_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormLimitSetingsTest.cpp
  LIBS tessaly_data)
