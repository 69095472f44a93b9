tessaly_test(test_users_sql LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UserSqlTest.cpp
  LIBS tessaly_users)
tessaly_test(test_users_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UserServerTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.h ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
  LIBS tessaly_users Qt6::Test)
