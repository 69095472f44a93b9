# Binary rows through the SSH tunnel, and never through the HTTP tunnel (scripts/test-server.sh).
tessaly_test(test_driver_tunnel_binary_rows LABEL tunnel
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TunnelBinaryRowsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DriverTestSupport.h ${CMAKE_CURRENT_LIST_DIR}/DriverTestSupport.cpp
  LIBS tessaly_driver Qt6::Network)
