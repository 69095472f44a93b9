tessaly_test(test_data_grid_editmenu_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GridEditMenuGuiTest.cpp
  LIBS tessaly_app Qt6::Test)
