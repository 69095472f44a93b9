# Reading a live database for the structure comparison against a client loop, 2,000 and
# 10,000 tables.
tessaly_bench(bench_catalogue_read
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/catalogue_read.cpp
  LIBS tessaly_sync_wizards)
