# The data comparer on two copies of a large table with 1% of the rows changed, inserted and
# deleted, writing its script, side by side with pt-table-sync --print on the same pair: the
# time ratio, both peak memories, and both scripts applied and checked; then the compare with
# its immediate apply.
tessaly_bench(bench_data_compare
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/data_compare.cpp
  LIBS tessaly_sync_data)
add_dependencies(bench_data_compare bench_rusage)
