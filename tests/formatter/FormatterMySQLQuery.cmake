tessaly_test(test_formatter_mysql_query LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LayoutMySQLQueryTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LayoutSupport.h
  LIBS tessaly_formatter)
tessaly_test(test_formatter_mysql_query_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LayoutMySQLQueryServerTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LayoutSupport.h
          ${CMAKE_CURRENT_LIST_DIR}/../driver/DriverTestSupport.h
          ${CMAKE_CURRENT_LIST_DIR}/../driver/DriverTestSupport.cpp
  LIBS tessaly_formatter tessaly_driver)
