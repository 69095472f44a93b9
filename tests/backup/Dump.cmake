tessaly_test(test_dump_unit LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MyDumpUnitTest.cpp
  LIBS tessaly_backup)
tessaly_test(test_dump_server LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MyDumpServerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/DumpTestSupport.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DumpTestSupport.h
  LIBS tessaly_backup)
tessaly_test(test_dump_fidelity LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MyDumpFidelityTest.cpp ${CMAKE_CURRENT_LIST_DIR}/DumpTestSupport.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DumpTestSupport.h
  LIBS tessaly_backup)
tessaly_test(test_dump_restore LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MyDumpRestoreTest.cpp ${CMAKE_CURRENT_LIST_DIR}/DumpTestSupport.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DumpTestSupport.h
  LIBS tessaly_backup)
