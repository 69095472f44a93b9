tessaly_test(test_session_profiles LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProfileStoreTest.cpp
  LIBS tessaly_session)
tessaly_test(test_session_connect LABEL server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SessionConnectTest.cpp
  LIBS tessaly_session)
tessaly_test(test_session_tunnel LABEL tunnel
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SshTunnelTest.cpp
  LIBS tessaly_session)
tessaly_test(test_session_connect_gui LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConnectionManagerGuiTest.cpp
  LIBS tessaly_session Qt6::Test)
