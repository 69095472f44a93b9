tessaly_test(test_mybackup LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MyBackupTest.cpp ${CMAKE_CURRENT_LIST_DIR}/DumpTestSupport.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DumpTestSupport.h
  LIBS tessaly_backup)
tessaly_test(test_mybackup_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MyBackupGuiTest.cpp ${CMAKE_CURRENT_LIST_DIR}/DumpTestSupport.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DumpTestSupport.h
  LIBS tessaly_backup)
