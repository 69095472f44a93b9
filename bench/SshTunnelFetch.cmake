tessaly_bench(bench_ssh_tunnel_fetch
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ssh_tunnel_fetch.cpp
  LIBS tessaly_driver)
