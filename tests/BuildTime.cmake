# Shortens the build of the test programs without changing what they test.
# The headers nearly every test includes (GoogleTest's and a few of Qt's) are
# compiled once, in the support library, and every test program reuses them:
# a test file then compiles in about two thirds of the time. Those headers
# reach every test, so a test file that forgot to include one of them would
# still compile; that is all they can hide, as a precompiled header means
# exactly what its include would. Any other missing include still shows.
option(TARVOLIN_PRECOMPILED_HEADERS "Compile the headers the tests share once" ON)
# Compiling the test files of a folder a few at a time as one unit (a unity
# build) saves the sanitizer build about two fifths of its test compiles, but
# there a name one file declares could reach the next file of its unit and
# change what it means. So only the sanitizer build does it, and the normal
# build still compiles, and runs, every test file as a program of its own.
option(TARVOLIN_UNITY_TESTS "Build one test program per folder, its files compiled together" OFF)

# A test program takes about a quarter of a second to start, longer than its
# typical test takes to run: one process per test spent about two thirds of
# the normal build's test time starting, and a third of the sanitizer
# build's. So a program that only computes runs as shards:
# each is one process that runs every n-th test, by GoogleTest's own
# sharding, and ctest runs the shards side by side. A program built per
# folder has one shard per test file it holds, a program of one file a few.
# A shard that fails names its failing tests; run one alone with the
# program's --gtest_filter. The tests that run against the clock keep a
# ctest test each, for their labels and serial runs (TestProperties.cmake);
# so do the tests that no sanitizer pass runs, which all live in those
# programs.
set(tarvolin_shards_per_test_file 3)
function(run_test_program_in_shards program shards)
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    add_test(NAME ${program}.Shard${index} COMMAND ${program})
    set_tests_properties(${program}.Shard${index} PROPERTIES
      LABELS sanitizers
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
    # The shards of the programs that hold the slow tests start first, so
    # that they do not run last alone.
    if(program MATCHES "${tarvolin_slow_programs}")
      set_tests_properties(${program}.Shard${index} PROPERTIES COST 1000)
    endif()
  endforeach()
endfunction()

set(tarvolin_shared_test_headers
    <gtest/gtest.h> <QString> <QWidget> <QImage> <QTemporaryDir> <QFile> <QDir> <QTimer>)

# Compiles the shared headers in the support library.
function(precompile_shared_test_headers support)
  if(TARVOLIN_PRECOMPILED_HEADERS)
    target_precompile_headers(${support} PRIVATE ${tarvolin_shared_test_headers})
  endif()
endfunction()

# A test program takes the support library's compiled headers; a warning tells
# if the compiler ever refuses them.
function(reuse_shared_test_headers program support)
  if(TARVOLIN_PRECOMPILED_HEADERS)
    target_precompile_headers(${program} REUSE_FROM ${support})
    target_compile_options(${program} PRIVATE -Winvalid-pch)
  endif()
endfunction()

# The test programs' own code is small and runs once; optimising it costs
# about a third of its compile time (in the sanitizer build, half) and gains
# nothing measurable, and its full debug information another quarter. So it is
# compiled unoptimised (-O0) with line tables only (-g1 in the normal build;
# the sanitizer build gives all its code -g1): a backtrace still names each
# function, file and line. The code under test keeps its own optimisation and
# debug information.
function(compile_test_code_lightly target)
  target_compile_options(${target} PRIVATE -O0 $<$<CONFIG:RelWithDebInfo>:-g1>)
endfunction()
