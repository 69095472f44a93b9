tessaly_test(test_formatter_mysql_query LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LayoutMySQLQueryTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LayoutSupport.h
  LIBS tessaly_formatter)
