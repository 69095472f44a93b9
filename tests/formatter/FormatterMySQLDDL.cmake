tessaly_test(test_formatter_mysql_ddl LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LayoutMySQLDDLTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LayoutSupport.h
  LIBS tessaly_formatter)
