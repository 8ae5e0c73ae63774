# GoogleTest for both builds, and the Wine server's stop in the Windows build.
#
#   reveal_add_gtest(TARGET SOURCES... [LIBRARIES libs...])
#     a GoogleTest program whose tests ctest discovers when it runs them
#     (under Wine in the Windows build, with the server fixture).
#   reveal_wine_fixture(TEST)
#     makes an existing test stop the Wine server after it (no-op natively).
include_guard(GLOBAL)
include(GoogleTest)

if(CMAKE_CROSSCOMPILING)
  # Debian's GoogleTest sources, built with the cross compiler. Its threads
  # are Win32 ones on Windows; pthreads would only pull in winpthread.
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(REVEAL_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
  add_subdirectory(${REVEAL_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(library gtest gtest_main gmock gmock_main)
    if(TARGET ${library} AND NOT TARGET GTest::${library})
      add_library(GTest::${library} ALIAS ${library})
    endif()
  endforeach()

  # The first Wine program of a run (a test discovery, as a rule) starts one
  # persistent, warmed-up server for all (cmake/wine-run.sh); it is stopped
  # once the tests that need it are done.
  list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 REVEAL_WINE_RUN)
  list(GET CMAKE_CROSSCOMPILING_EMULATOR 1 REVEAL_WINE_STATE_DIR)
  add_test(NAME wine_server_stop COMMAND ${REVEAL_WINE_RUN} ${REVEAL_WINE_STATE_DIR} --stop)
  set_tests_properties(wine_server_stop PROPERTIES FIXTURES_CLEANUP wine_server TIMEOUT 60)

  # MinGW's start-up object that opens stdio in binary mode: in text mode
  # every line ends in CR LF, which the test discovery takes into the names.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=binmode.o
    OUTPUT_VARIABLE REVEAL_MINGW_BINMODE_OBJECT OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT EXISTS "${REVEAL_MINGW_BINMODE_OBJECT}")
    message(FATAL_ERROR "binmode.o not found by ${CMAKE_CXX_COMPILER}")
  endif()
else()
  find_package(GTest REQUIRED)
endif()

function(reveal_wine_fixture test)
  if(CMAKE_CROSSCOMPILING)
    set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED wine_server)
  endif()
endfunction()

function(reveal_add_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES;PROPERTIES")
  add_executable(${target} ${arg_SOURCES} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} GTest::gtest GTest::gtest_main)
  set(properties TIMEOUT 120 ${arg_PROPERTIES})
  if(CMAKE_CROSSCOMPILING)
    target_link_libraries(${target} PRIVATE ${REVEAL_MINGW_BINMODE_OBJECT})
    list(APPEND properties FIXTURES_REQUIRED wine_server)
  endif()
  # Listing the tests when ctest starts keeps Wine out of the build.
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES ${properties})
endfunction()
