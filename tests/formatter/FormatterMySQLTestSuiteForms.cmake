tessaly_test(test_formatter_mysql_suite_forms LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LayoutMySQLTestSuiteFormsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LayoutMySQLExpressionFormsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LayoutMySQLQueriesFormsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LayoutMySQLTableDDLFormsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LayoutMySQLOtherStatementFormsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LayoutMySQLRoutineFormsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LayoutMySQLColumnDefaultFormsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LayoutMySQLConditionsFormsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LayoutSupport.h
  LIBS tessaly_formatter)
