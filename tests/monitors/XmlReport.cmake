tessaly_test(test_app_xml_report LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/XmlReportTest.cpp
  LIBS tessaly_monitors)
tessaly_test(test_app_xml_report_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/XmlReportServerTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.h ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
  LIBS tessaly_monitors)
tessaly_test(test_app_xml_report_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/XmlReportGuiTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.h ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
  LIBS tessaly_app Qt6::Test)
