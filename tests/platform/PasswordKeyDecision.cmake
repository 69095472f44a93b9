tessaly_test(test_platform_password_key LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PasswordKeyDecisionTest.cpp
  LIBS tessaly_platform)
