tessaly_test(test_driver_setnames LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DriverSetNamesTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DriverTestSupport.h ${CMAKE_CURRENT_LIST_DIR}/DriverTestSupport.cpp
  LIBS tessaly_driver)
tessaly_test(test_driver_setnames_text LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DriverSetNamesTextTest.cpp
  LIBS tessaly_driver)
