tessaly_test(test_query_helpers LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/QueryHelpersTest.cpp
  LIBS tessaly_backup)
