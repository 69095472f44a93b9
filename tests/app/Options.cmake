tessaly_test(test_app_options LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/OptionsStoreTest.cpp
  LIBS tessaly_app)
tessaly_test(test_app_options_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/OptionsGuiTest.cpp
  LIBS tessaly_app)
tessaly_test(test_app_options_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/OptionsServerTest.cpp
  LIBS tessaly_app)
