# Every command the main window shows, walked with a table selected and an SQL document open:
# each opens, changes or says something. Also the Create menu's key and trigger managers and
# the caption after USE (offscreen, on the test server).
tessaly_test(test_app_action_walk_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ActionWalkGuiTest.cpp
  LIBS tessaly_app Qt6::Test)
