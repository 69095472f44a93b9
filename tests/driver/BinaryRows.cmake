tessaly_test(test_driver_binary_rows LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DriverBinaryRowsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DriverTestSupport.h ${CMAKE_CURRENT_LIST_DIR}/DriverTestSupport.cpp
  LIBS tessaly_driver)
