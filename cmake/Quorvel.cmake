# Shared build settings and the helpers every folder uses.

set(QUORVEL_WARNINGS -Wall -Wextra)
set(QUORVEL_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

# Fuzz targets run under the sanitizers too, and the folder's other programs
# take the coverage hooks that its code is compiled with from their runtime.
if(QUORVEL_SANITIZE OR QUORVEL_FUZZ)
  add_compile_options(${QUORVEL_SANITIZER_FLAGS})
  add_link_options(${QUORVEL_SANITIZER_FLAGS})
  # The sanitizers' tables of globals and source places are pointers: in a
  # position-independent program the loader relocates a million of them at
  # each start (a third of a second for a test program, which ctest starts
  # once per test). The sanitizer build's programs are linked at a fixed
  # place instead; release builds stay position-independent.
  add_link_options(-no-pie)
endif()

# Flags for the code under test: the libraries, the programs, the tools and
# the fuzz targets, not the test programs' own sources (tests/ takes them off
# again). scripts/test builds with -O1: faults that only optimised code shows
# (an order of static destruction, undefined behaviour the optimiser builds
# on) come out under the sanitizers, and the games, tools and tests run
# faster, while the test sources, long lists of assertions, compile fast at
# the build type's level.
set(QUORVEL_CODE_FLAGS "" CACHE STRING "Compile flags for the code under test (e.g. -O1)")
separate_arguments(QUORVEL_CODE_FLAGS_LIST UNIX_COMMAND "${QUORVEL_CODE_FLAGS}")
add_compile_options(${QUORVEL_CODE_FLAGS_LIST})

# lld links the large sanitized programs in a fraction of ld's time.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld QUORVEL_HAVE_LLD)
if(QUORVEL_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
if(QUORVEL_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Unity builds: a target's sources compiled a batch at a time, each batch one
# translation unit, so that the headers they share (GoogleTest's above all)
# are parsed once a batch instead of once a file. It cuts a clean build's
# processor time (scripts/test turns it on); a developer's folder keeps one
# unit per file, where an edit rebuilds one file only. The sources of a
# target therefore share one namespace scope: helpers in anonymous
# namespaces and file statics need names of their own across a target, and
# a source undefines any macro it defines.
# Batches of 32 make each test program one unit or two: of the sizes tried
# (4, 8, 16, 32) they cost the least processor time, and the largest unit
# stays near a minute and a gigabyte.
option(QUORVEL_UNITY_BUILD "Compile the test programs' sources in batches (unity build)" OFF)
set(QUORVEL_UNITY_BATCH_SIZE 32 CACHE STRING "Sources per unity batch of a test program")

# quorvel_library(NAME [OBJECT] DEPS ...): one library from every .cpp in the
# calling folder and its subfolders except program entries (*_main.cpp).
# Include paths start at the repository root ("base/text/GString.h",
# "graphics/surface/GImage.h").
function(quorvel_library name)
  cmake_parse_arguments(ARG "OBJECT" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_main\\.cpp$")
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  if(ARG_OBJECT)
    add_library(${name} OBJECT ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QUORVEL_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# quorvel_test_suite(NAME [RECURSE] DEPS ...): one GoogleTest program from every
# .cpp in the calling folder (with RECURSE, and in its subfolders: a floor's
# tests lie in one folder per family), each test suite run by CTest headless.
function(quorvel_test_suite name)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    # A support/ folder is a library of its own, linked through DEPS.
    list(FILTER sources EXCLUDE REGEX "/support/")
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES
    UNITY_BUILD ${QUORVEL_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE ${QUORVEL_UNITY_BATCH_SIZE})
  target_compile_options(${name} PRIVATE ${QUORVEL_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock quorvel_test_main)
  target_compile_definitions(${name} PRIVATE
    QUORVEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QUORVEL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  quorvel_test_each_suite(${name})
endfunction()

# quorvel_test_each_suite(NAME): CTest runs each test suite of the GoogleTest
# program NAME as a test of its own, headless; the suites are listed when the
# program is built (cmake/GTestSuites.cmake).
function(quorvel_test_each_suite name)
  set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    BYPRODUCTS ${suites_file}
    COMMAND ${CMAKE_COMMAND} -D EXECUTABLE=$<TARGET_FILE:${name}> -D CTEST_FILE=${suites_file}
            -D WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake
    VERBATIM)
  # A suite holds many cases, so its time limit is long.
  file(WRITE ${include_file}
    "set(quorvel_suite_environment [==[SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;QUORVEL_HEADLESS=1]==])\n"
    "set(quorvel_suite_timeout 900)\n"
    "if(EXISTS [==[${suites_file}]==])\n"
    "  include([==[${suites_file}]==])\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# quorvel_fuzz_target(NAME SOURCE DEPS ...): a libFuzzer target when QUORVEL_FUZZ
# is on; otherwise a program that replays fuzz/corpus/NAME and every input in
# fuzz/crashes/NAME, run by CTest under the sanitizers.
function(quorvel_fuzz_target name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(fuzz_${name} ${source})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS})
  target_compile_options(fuzz_${name} PRIVATE ${QUORVEL_WARNINGS})
  if(QUORVEL_FUZZ)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(fuzz_${name} PRIVATE quorvel_fuzz_replay)
    set(dirs)
    foreach(kind corpus crashes)
      if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${kind}/${name})
        list(APPEND dirs ${CMAKE_CURRENT_SOURCE_DIR}/${kind}/${name})
      endif()
    endforeach()
    add_test(NAME fuzz_replay.${name} COMMAND fuzz_${name} ${dirs})
  endif()
endfunction()

# Whole-program tests take the lock `whole_program` where they are added.
# quorvel_whole_program_lanes(), called at the end of a folder that adds
# them, gives each such test of the folder one of QUORVEL_WHOLE_PROGRAM_LANES
# locks in turn instead: as many run side by side (each on an X server of
# its own) while the unit tests fill the other processors. They and the
# serial tests are marked costly, so that ctest starts them before the many
# short unit tests and the suite ends about when the longest lane does.
set(QUORVEL_WHOLE_PROGRAM_LANES 2 CACHE STRING "How many whole-program tests run at once")
function(quorvel_whole_program_lanes)
  get_property(lane GLOBAL PROPERTY quorvel_whole_program_lane)
  if(NOT lane)
    set(lane 0)
  endif()
  get_property(names DIRECTORY PROPERTY TESTS)
  foreach(name ${names})
    get_test_property(${name} RESOURCE_LOCK locks)
    get_test_property(${name} RUN_SERIAL serial)
    if(locks AND "whole_program" IN_LIST locks)
      list(TRANSFORM locks REPLACE "^whole_program$" "whole_program_${lane}")
      math(EXPR lane "(${lane} + 1) % ${QUORVEL_WHOLE_PROGRAM_LANES}")
      set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${locks}" COST 1000)
    elseif(serial)
      set_tests_properties(${name} PROPERTIES COST 2000)
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY quorvel_whole_program_lane ${lane})
endfunction()
