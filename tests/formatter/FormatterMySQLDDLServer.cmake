# Server text of MySQL's DDL and stored programs, formatted and run again on the test server.
tessaly_test(test_formatter_mysql_ddl_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LayoutMySQLDDLServerTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LayoutSupport.h
          ${CMAKE_CURRENT_LIST_DIR}/LayoutServerSupport.h
  LIBS tessaly_formatter tessaly_driver)
