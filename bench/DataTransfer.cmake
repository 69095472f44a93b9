tessaly_bench(bench_data_transfer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/data_transfer.cpp
  LIBS tessaly_data)
