tessaly_test(test_app_user_openers LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UserOpenersServerTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.h ${CMAKE_SOURCE_DIR}/tests/driver/DriverTestSupport.cpp
  LIBS tessaly_app Qt6::Test)
