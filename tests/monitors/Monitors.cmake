tessaly_test(test_monitors_sql LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MonitorSqlTest.cpp
  LIBS tessaly_monitors)
tessaly_test(test_monitors_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MonitorServerTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.h ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
  LIBS tessaly_monitors Qt6::Test)
tessaly_test(test_monitors_openers LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MonitorOpenersServerTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.h ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
  LIBS tessaly_app Qt6::Test)
