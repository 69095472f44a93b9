tessaly_bench(bench_http_tunnel_fetch
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/http_tunnel_fetch.cpp
  LIBS tessaly_driver)
