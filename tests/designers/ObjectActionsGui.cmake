# The check-list and rename dialogs of the object actions, with their statements recorded.
tessaly_test(test_object_actions_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ObjectActionsGuiTest.cpp
  LIBS tessaly_designers)
