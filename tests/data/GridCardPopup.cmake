# The card view's popup menu: the grid frame's commands that apply to one record (offscreen).
tessaly_test(test_data_card_popup_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GridCardPopupGuiTest.cpp
  LIBS tessaly_data Qt6::Test)
