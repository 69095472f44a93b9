tessaly_test(test_designers_real_tables LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RealTablesServerTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.h ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DesignerTestSupport.h ${CMAKE_CURRENT_LIST_DIR}/DesignerTestSupport.cpp
  LIBS tessaly_designers Qt6::Test)
