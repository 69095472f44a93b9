tessaly_test(test_transfer_db LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TransferDbTest.cpp ${CMAKE_CURRENT_LIST_DIR}/DumpTestSupport.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DumpTestSupport.h
  LIBS tessaly_backup)
tessaly_test(test_transfer_db_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TransferDbGuiTest.cpp ${CMAKE_CURRENT_LIST_DIR}/DumpTestSupport.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DumpTestSupport.h
  LIBS tessaly_backup)
