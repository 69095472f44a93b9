tessaly_test(test_text_helpers LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextHelpersTest.cpp
  LIBS tessaly_session)
tessaly_test(test_session_logic LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SessionLogicTest.cpp
  LIBS tessaly_session)
