# Which tests run alone and which labels each test carries, decided in this one
# place by the test program's name and the test's name. ctest reads it once a
# program has listed its tests; the build reads it for the scripted tests.
#   realtime    runs against the clock: a real sound server, played or paced sound;
#   slow        takes more than about ten seconds in the normal build;
#   sanitizers  runs in the sanitizer pass (scripts/test-sanitizers.sh);
#   long        takes half an hour of real time, and runs only when asked for
#               (ctest -L long), not in the test script;
#   alone       runs with no other test beside it (below);
#   idle        runs alone on an otherwise idle machine (below).
# Only the tests that assert timing, and those that load a real server or need
# it idle (below), run alone; the rest, those of the real sound path included,
# must hold beside their neighbours.
# Every choice is a regular expression: ctest reads this file without the
# build's policies, so it keeps to the commands CMake has always had.
include_guard(GLOBAL)

set(tarvolin_realtime_programs
    "^(SoundInputEndToEndTest|SoundInputStallTest|SoundOutputEndToEndTest|FullTakeTest|TakeRecoveryEndToEndTest|PulseDevicesTest)$")
set(tarvolin_slow_tests
    "TenTakesOfTenSeconds|KeepTheInvariantsAfterEveryEvent|RepeatedMoves.*32767x1056|AMarkFarWiderThanTheWindow|StopsByItselfAtFull|TakesABacklogWhole|ADialogHeldOpen|ServerDoesNotReturn|ReportsAStall")
# The programs that hold the slow tests, which run as shards (BuildTime.cmake).
set(tarvolin_slow_programs "^(MainWindowTest|MonkeyTest|RamSoundBufferProgressBarTest|SourcesTests)$")
# Tests that assert how long something took, or where in time it happened:
# the stall, a click's latency, the moment of a stop, and a restart's gap,
# whose length the take estimates from the clock while no server runs.
set(tarvolin_timing_tests "ReportsAStallLongerThanTheServerQueue|Latency|ClickWithinItsServersLatency|TheMomentOfTheStop|TheTakeGoesOnWithTheGapMarked")
# Beside the tests against the clock runs only what a user's desktop has: a
# row that keeps the program's main thread from the sound for a while (a
# sleep, a backlog), floods a server far faster than real time, starts ten
# takes on PipeWire (with a dialog held open), or records ten takes on an
# otherwise idle machine, runs alone.
set(tarvolin_busy_tests
    "ADialogHeldOpen.*/PipeWire|StopsByItselfAtFull.*/PulseAudio|TakesABacklogWhole|WhileTheMainThreadIsBusy|BusyMainThread|TenTakesOfTenSeconds")
# Of those, the rows that prove a PipeWire stream bit for bit over a minute or
# more, and the ten takes of 10 s on each server, need the machine otherwise
# idle: under a heavy load, PipeWire's graph now and then misses a cycle's
# deadline, and every stream of the server then lacks that cycle's sound
# (bench/README.md). The test command runs them once its builds and
# computing tests are done, one at a time: two side by side (each a light
# stream, as two sound programs on one desktop are) lost a cycle of a
# PipeWire take now and then.
set(tarvolin_idle_tests
    "TenTakesOfTenSeconds|ADialogHeldOpen.*/PipeWire|TakesABacklogWhole.*/PipeWire|WhileTheMainThreadIsBusy/PipeWire|PipeWireBusyMainThread")
# The stall rows run alone but for each other: each stops its program for
# most of the row and loads nothing meanwhile, so the test command runs the
# two side by side, apart from every other test (scripts/test.sh). ctest
# cannot say "alone but for each other", so they are not RUN_SERIAL: run
# them with the label alone excluded, or as the test command does.
set(tarvolin_paired_tests "ReportsAStallLongerThanTheServerQueue")
# The full take on PipeWire, whose pipe source keeps real time: 32 minutes.
set(tarvolin_long_tests "StopsByItselfAtFull.*/PipeWire")
# The stall test's tolerances do not hold in a sanitizer build; the dropout
# detector's model tests, which run there, check the same arithmetic. The ten
# takes, and the long rows on PipeWire that run alone (a minute's backlog,
# ten takes with a dialog), prove the server's stream and the program's
# timing rather than its memory: their PulseAudio rows, and the other takes
# of the sanitizer pass, run the same code. The package is made from the
# normal build, as a user gets it; the sanitized program's commands have tests
# of their own.
set(tarvolin_unsanitized_tests
    "ReportsAStallLongerThanTheServerQueue|TenTakesOfTenSeconds|ADialogHeldOpen.*/PipeWire|TakesABacklogWhole.*/PipeWire|^Package\\.")

# Gives each of the program's tests its labels, runs the timing and busy tests
# alone, and has ctest start the slow ones first, so that they do not run last
# alone.
function(tarvolin_test_properties program tests)
  set(realtime "")
  if(program MATCHES "${tarvolin_realtime_programs}")
    set(realtime realtime)
  endif()
  foreach(test IN LISTS tests)
    set(labels ${realtime})
    set(more "")
    if(test MATCHES "${tarvolin_slow_tests}")
      list(APPEND labels slow)
      list(APPEND more COST 1000)
    endif()
    if(test MATCHES "${tarvolin_long_tests}")
      list(APPEND labels long)
      list(APPEND more TIMEOUT 2400)
    elseif(NOT test MATCHES "${tarvolin_unsanitized_tests}")
      list(APPEND labels sanitizers)
    endif()
    if(test MATCHES "${tarvolin_idle_tests}")
      list(APPEND labels idle)
    endif()
    if(test MATCHES "${tarvolin_paired_tests}")
      list(APPEND labels alone)
    elseif(test MATCHES "${tarvolin_timing_tests}|${tarvolin_busy_tests}")
      list(APPEND labels alone)
      list(APPEND more RUN_SERIAL TRUE)
    endif()
    set_tests_properties("${test}" PROPERTIES LABELS "${labels}" ${more})
  endforeach()
endfunction()
