# Run after a GoogleTest program is built: lists its test suites and writes
# CTEST_FILE, which adds one CTest test per suite, named after it, running
# the suite's cases in one process of EXECUTABLE. Each process of a test
# program built with the sanitizers takes about half a second to start, so
# a process per case would spend more than all the cases together.
#   cmake -D EXECUTABLE=... -D CTEST_FILE=... -D WORKING_DIRECTORY=... -P GTestSuites.cmake
execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()
# Suites are the unindented lines "Suite." or "Prefix/Suite.  # TypeParam = ...";
# their cases follow, indented.
string(REGEX MATCHALL "(^|\n)[A-Za-z_][A-Za-z0-9_/]*\\." suites "${listing}")
set(content "")
foreach(suite IN LISTS suites)
  string(STRIP "${suite}" suite)
  string(REGEX REPLACE "\\.$" "" suite "${suite}")
  string(APPEND content
    "add_test([=[${suite}]=] [=[${EXECUTABLE}]=] [=[--gtest_filter=${suite}.*]=])\n"
    "set_tests_properties([=[${suite}]=] PROPERTIES\n"
    "  ENVIRONMENT \"\${quorvel_suite_environment}\" TIMEOUT \${quorvel_suite_timeout})\n")
endforeach()
if(content STREQUAL "")
  message(FATAL_ERROR "${EXECUTABLE} lists no test suite:\n${listing}")
endif()
file(WRITE "${CTEST_FILE}" "${content}")
