# The printout's layout and paging (no display), and the report designer with preview and
# print of a grid and a tree list (offscreen).
tessaly_test(test_data_report_layout LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReportLayoutTest.cpp
  LIBS tessaly_data)
tessaly_test(test_data_report_designer_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReportDesignerGuiTest.cpp
  LIBS tessaly_data Qt6::Test)
