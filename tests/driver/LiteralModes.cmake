tessaly_test(test_driver_literal_modes LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DriverLiteralModesTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DriverTestSupport.h ${CMAKE_CURRENT_LIST_DIR}/DriverTestSupport.cpp
  LIBS tessaly_driver)
