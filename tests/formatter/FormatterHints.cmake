tessaly_test(test_formatter_hints LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ComponentHintTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LayoutSupport.h
  LIBS tessaly_formatter)
