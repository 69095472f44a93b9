tessaly_test(test_designers_table_design_sql LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TableDesignSqlTest.cpp
  LIBS tessaly_designers)
tessaly_test(test_designers_table_designer LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TableDesignerServerTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.h ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DesignerTestSupport.h ${CMAKE_CURRENT_LIST_DIR}/DesignerTestSupport.cpp
  LIBS tessaly_designers Qt6::Test)
