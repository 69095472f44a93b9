tessaly_test(test_data_grid_clipboard_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GridClipboardGuiTest.cpp
  LIBS tessaly_data Qt6::Test)
