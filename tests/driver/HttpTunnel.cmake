# The HTTP tunnel against the PHP web server and MariaDB of scripts/test-server.sh.
tessaly_test(test_http_tunnel LABEL tunnel
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HttpTunnelTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DriverTestSupport.h ${CMAKE_CURRENT_LIST_DIR}/DriverTestSupport.cpp
  LIBS tessaly_driver Qt6::Network)
