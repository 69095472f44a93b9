tessaly_test(test_app_table_openers LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TableOpenersServerTest.cpp
  LIBS tessaly_app Qt6::Test)
