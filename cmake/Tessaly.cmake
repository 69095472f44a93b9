# tessaly_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library for one source folder. The folder's parent (src/) is on the include path,
# so headers are included as "platform/Registry.h", "driver/MyConnection.h" and so on.
function(tessaly_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  list(FILTER ARG_SOURCES INCLUDE REGEX "\\.cpp$|\\.h$|\\.qrc$|\\.yy$|\\.ll$")
  set(compiled ${ARG_SOURCES})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(NOT compiled)
    # A folder whose sources have not landed yet: an interface target keeps its users linking.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}/src" "${CMAKE_BINARY_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src" "${CMAKE_BINARY_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  target_compile_definitions(${name} PRIVATE
    TESSALY_SHARE_DIR="${TESSALY_SHARE_DIR}"
    TESSALY_SOURCE_RESOURCES="${TESSALY_SOURCE_RESOURCES}")
  target_compile_options(${name} PRIVATE ${TESSALY_SANITIZE_OPTIONS})
  list(LENGTH compiled count)
  if(TESSALY_PRECOMPILED_HEADERS AND count GREATER_EQUAL 5)
    # Its own copy: libraries differ in the Qt modules they see.
    target_precompile_headers(${name} PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/cmake/Precompiled.h>")
  endif()
endfunction()

# tessaly_test(<name> LABEL unit|server|tunnel|gui [SERIAL gtest-filter] SOURCES ... LIBS ...)
# A GoogleTest executable linked with the shared test main (tests/common). Cases are
# discovered when ctest runs, so building never starts the binaries; with TESSALY_TEST_SHUFFLE
# a unit suite runs whole instead, shuffled.
function(tessaly_test name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT;SERIAL" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  # The test main gives every suite the same definitions, which lets them share its
  # precompiled headers.
  target_link_libraries(${name} PRIVATE tessaly_testmain ${ARG_LIBS})
  # Qt Test names the build folder in each suite that links it; its source folder instead keeps
  # the compile lines of a second tree (the sanitizer pass) those of the first, so that ccache
  # serves them. Nothing here looks for test data through that name.
  set_target_properties(${name} PROPERTIES QT_TESTCASE_BUILDDIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(TESSALY_PRECOMPILED_HEADERS)
    target_precompile_headers(${name} REUSE_FROM tessaly_testmain)
    # A suite's moc file collection is empty (its classes' moc output is included by the
    # sources): loading the headers into it would cost more than compiling it.
    set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp"
      TARGET_DIRECTORY ${name} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  if(TESSALY_TEST_LABELS AND NOT ARG_LABEL IN_LIST TESSALY_TEST_LABELS)
    # Another label than the ones asked for: defined (so settings made on it still apply) but
    # neither built by default nor run.
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  set(props LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(TESSALY_TEST_SHUFFLE AND ARG_LABEL STREQUAL "unit")
    # The whole binary in one process, its cases in a new random order each run (the seed is
    # printed): a case that leans on another one's leftovers, or on running first, fails here.
    add_test(NAME ${name} COMMAND ${name} --gtest_shuffle)
    math(EXPR whole_timeout "${ARG_TIMEOUT} * 4")
    set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${whole_timeout}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    if(ARG_SERIAL)
      set_tests_properties(${name} PROPERTIES RUN_SERIAL ON)
    endif()
    return()
  endif()
  if(NOT ARG_SERIAL)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${props})
    return()
  endif()
  # SERIAL: a gtest filter of the tests that take a server-wide lock (a global read lock, a
  # flush): they run alone, so that no other suite's statement meets their lock.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "-${ARG_SERIAL}" PROPERTIES ${props})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "${ARG_SERIAL}"
    TEST_LIST ${name}_SERIAL_TESTS PROPERTIES ${props} RUN_SERIAL ON)
endfunction()

# tessaly_bench(<name> SOURCES ... LIBS ...): a benchmark program under bench/, never run by ctest.
function(tessaly_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/src" "${CMAKE_SOURCE_DIR}/tests/common")
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
endfunction()
