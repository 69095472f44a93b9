tessaly_test(test_sync_wizards_qa_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WizardQaGuiTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.h ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
  LIBS tessaly_sync_wizards Qt6::Network Qt6::Test)
