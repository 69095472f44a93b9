tessaly_test(test_formatter_mysql_statement LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LayoutMySQLStatementTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LayoutSupport.h
  LIBS tessaly_formatter)
