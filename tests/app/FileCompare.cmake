# "Visual Compare": the line comparison and its dialog.
tessaly_test(test_file_compare LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileCompareTest.cpp
  LIBS tessaly_app)
tessaly_test(test_file_compare_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileCompareGuiTest.cpp
  LIBS tessaly_app Qt6::Test)
