tessaly_test(test_export_db_unit LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ExportDbUnitTest.cpp
  LIBS tessaly_backup)
tessaly_test(test_export_db_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ExportDbServerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/DumpTestSupport.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DumpTestSupport.h
  LIBS tessaly_backup)
tessaly_test(test_export_db_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ExportDbGuiTest.cpp ${CMAKE_CURRENT_LIST_DIR}/DumpTestSupport.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DumpTestSupport.h
  LIBS tessaly_backup)
