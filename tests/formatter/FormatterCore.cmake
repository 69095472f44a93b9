tessaly_test(test_formatter_core_scanner LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CoreScannerTest.cpp
  LIBS tessaly_formatter_scanner)
tessaly_test(test_formatter_core_parser LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CoreParserTest.cpp ${CMAKE_CURRENT_LIST_DIR}/CoreTreeDump.h
  LIBS tessaly_formatter_parser)
tessaly_test(test_formatter_core_printer LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CorePrinterTest.cpp ${CMAKE_CURRENT_LIST_DIR}/CoreTreeDump.h
  LIBS tessaly_formatter_parser)
