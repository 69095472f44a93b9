# The data comparer on two copies of a large table with 1% of the rows changed, inserted and
# deleted, writing its script, side by side with pt-table-sync --print on the same pair: the
# time ratio, both peak memories, and both scripts applied and checked; then the compare with
# its immediate apply. With --wizard: the data synchronization wizard's run into an empty
# target and its peak memory.
tessaly_bench(bench_data_compare
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/data_compare.cpp
  LIBS tessaly_sync_data tessaly_sync_wizards)
add_dependencies(bench_data_compare bench_rusage)
