tessaly_test(test_driver_text LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DriverTextTest.cpp
  LIBS tessaly_driver)
tessaly_test(test_driver_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DriverServerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/DriverLostConnectionTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DriverTestSupport.h ${CMAKE_CURRENT_LIST_DIR}/DriverTestSupport.cpp
  LIBS tessaly_driver Qt6::Widgets)
tessaly_test(test_driver_charset LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DriverCharsetTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DriverTestSupport.h ${CMAKE_CURRENT_LIST_DIR}/DriverTestSupport.cpp
  LIBS tessaly_driver)
tessaly_test(test_driver_wire_charset LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DriverWireCharsetTest.cpp
  LIBS tessaly_driver)
