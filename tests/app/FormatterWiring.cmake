tessaly_test(test_formatter_wiring LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormatterWiringGuiTest.cpp
  LIBS tessaly_app Qt6::Test)
