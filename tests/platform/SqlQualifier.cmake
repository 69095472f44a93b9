tessaly_test(test_platform_sql_qualifier LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SqlQualifierTest.cpp
  LIBS tessaly_platform)
