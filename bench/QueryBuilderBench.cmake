tessaly_bench(bench_query_builder
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/query_builder_bench.cpp
  LIBS tessaly_querybuilder)
