tessaly_test(test_clone_object LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CloneObjectTest.cpp ${CMAKE_CURRENT_LIST_DIR}/DumpTestSupport.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DumpTestSupport.h
  LIBS tessaly_backup)
tessaly_test(test_clone_object_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CloneObjectGuiTest.cpp ${CMAKE_CURRENT_LIST_DIR}/DumpTestSupport.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DumpTestSupport.h
  LIBS tessaly_backup)
