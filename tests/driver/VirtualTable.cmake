# The in-memory table and its file format (no server).
tessaly_test(test_virtual_table LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/VirtualTableTest.cpp
  LIBS tessaly_driver)
