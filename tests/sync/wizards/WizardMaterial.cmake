tessaly_test(test_sync_wizards_material LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WizardMaterialTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.h ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
  LIBS tessaly_sync_wizards)
