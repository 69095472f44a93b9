# The data comparer on two copies of a large table with a few thousand differences: rows per
# second for the compare with its script, and for compare and apply; peak memory.
tessaly_bench(bench_data_compare
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/data_compare.cpp
  LIBS tessaly_sync_data)
