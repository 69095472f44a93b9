# The platform layer's suites, and the helper program that plays the second copy of the program
# (built next to them: the suites find it by its name beside their own binary).
add_executable(platform_test_helper ${CMAKE_CURRENT_LIST_DIR}/PlatformHelper.cpp)
target_link_libraries(platform_test_helper PRIVATE tessaly_platform)

tessaly_test(test_platform_registry LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RegistryTest.cpp
  LIBS tessaly_platform)
target_compile_definitions(test_platform_registry PRIVATE
  PLATFORM_TEST_HELPER="$<TARGET_FILE_NAME:platform_test_helper>")
add_dependencies(test_platform_registry platform_test_helper)

tessaly_test(test_platform_settings LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsFilesTest.cpp
  LIBS tessaly_platform)

tessaly_test(test_platform_single_instance LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SingleInstanceTest.cpp
  LIBS tessaly_platform Qt6::Test)
target_compile_definitions(test_platform_single_instance PRIVATE
  PLATFORM_TEST_HELPER="$<TARGET_FILE_NAME:platform_test_helper>")
add_dependencies(test_platform_single_instance platform_test_helper)
