tessaly_test(test_platform_mxstorage LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MxStorageTest.cpp
  LIBS tessaly_platform)
find_package(ZLIB REQUIRED)
target_link_libraries(test_platform_mxstorage PRIVATE ZLIB::ZLIB)
