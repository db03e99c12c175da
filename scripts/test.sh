#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless but the one
# labelled long (the half-hour full take on PipeWire: ctest -L long).
#
# Two builds, both by Clang: the normal build, which runs the tests against
# the clock (label realtime) and the built program's scripted tests (label
# scripted: its package, its install, its command line's answers); and the
# sanitizer build (AddressSanitizer and UndefinedBehaviorSanitizer), which
# runs the whole suite but the rows that run alone, and the fuzz targets.
# The tests that only compute run in the sanitizer build alone: there they
# check the same code and its memory too, and building and running them a
# second time would double the command's work on a two-core machine
# (TARVOLIN_SANITIZERS=0 leaves the sanitizer build out, and runs them in
# the normal build instead).
#
# The programs that run against the clock are built first, and their tests
# run in the foreground while everything else (the rest of both builds, the
# computing tests and the fuzzing) runs in the background, scheduled only
# when nothing else wants the processor or the disk (SCHED_IDLE, idle I/O
# class). The tests that must run alone (label alone,
# tests/TestProperties.cmake) run first; then those that hold beside others,
# in each build. Last, once the background has ended, the rows that need the
# machine otherwise idle (label idle: the ten takes of 10 s, and the long
# PipeWire rows), one at a time. The rows that run alone run in the normal
# build only: they prove timing and the server's stream, and their code runs
# in the other rows too (scripts/test-sanitizers.sh runs them all).
# A background part's output is printed when the part has ended.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/run-tests.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
declare -A background
failed=0

sanitized() {
    (source scripts/sanitizer-environment.sh && "$@")
}
# Lists every test program's tests once, so that two runs at once in one
# build folder only read those lists.
list_tests() {
    ctest --test-dir "$1" -N >/dev/null 2>&1
}
start_in_background() {  # name command...
    local name=$1
    shift
    (chrt --idle -p 0 "$BASHPID" && ionice -c 3 -p "$BASHPID" && "$@") >"$logs/$name" 2>&1 &
    background[$name]=$!
}
finish() {  # name
    local status=0
    wait "${background[$1]}" || status=$?
    echo "==== $1 (ended by ${SECONDS} s)"
    cat "$logs/$1"
    if [ "$status" != 0 ]; then
        echo "==== $1 failed"
        failed=1
    fi
    return "$status"
}
# The benchmarks (built, so that they keep building; bench/README.md runs
# them), what the install takes, and the built program's scripted tests;
# with no sanitizer build, the rest of the normal build and its computing
# tests.
normal_build_rest_and_its_tests() {
    if [ "${TARVOLIN_SANITIZERS:-1}" != 0 ]; then
        bash scripts/build.sh benchmarks installable &&
            run_tests --test-dir build -L scripted
    else
        bash scripts/build.sh &&
            list_tests build &&
            run_tests --test-dir build -LE 'realtime|long' --parallel "$jobs"
    fi
}
# The sanitizer build's programs against the clock and their tests' list, a
# mark that they are ready, then the rest of that build and its computing
# tests (which run in shards, and need no list).
sanitizer_build_and_computing_tests() {
    bash scripts/build-sanitizers.sh realtime_test_programs &&
        list_tests build-sanitizers &&
        touch "$logs/sanitizer-realtime-built" &&
        bash scripts/build-sanitizers.sh &&
        sanitized run_tests --test-dir build-sanitizers -L sanitizers -LE realtime --parallel "$jobs" &&
        fuzz_each_target_briefly
}
# Each fuzz target for about half a minute from its corpus, one after the
# other (the corpus replays ran above, as tests); longer runs are
# scripts/fuzz.sh's.
fuzz_each_target_briefly() {
    echo "==== fuzz targets, 30 s each"
    bash scripts/fuzz.sh all 30
}
# Whether the sanitizer build's programs against the clock are built; waits
# while that part is still at work without its mark.
sanitizer_realtime_built() {
    while [ ! -e "$logs/sanitizer-realtime-built" ] && kill -0 "${background[sanitizer]}" 2>/dev/null; do
        sleep 1
    done
    [ -e "$logs/sanitizer-realtime-built" ]
}

bash scripts/build.sh realtime_test_programs
start_in_background normal normal_build_rest_and_its_tests
if [ "${TARVOLIN_SANITIZERS:-1}" != 0 ]; then
    start_in_background sanitizer sanitizer_build_and_computing_tests
fi
# The tests against the clock that must run alone go first, one at a time,
# while the sanitizer build gets on in the background. The two stall rows
# then run side by side: each stops its program for most of the row, and
# neither loads the machine while it waits. Last, the tests against the
# clock that hold beside others run, in the normal build and then in the
# sanitizer build: the background's computing work takes longer than all
# of these, so running the two builds' at once would only add load.
stall_rows='Stall\.'
echo "==== tests against the clock that run alone (at ${SECONDS} s)"
run_tests --test-dir build -L realtime -L alone -LE 'long|idle' -E "$stall_rows" || failed=1
echo "==== the stall rows, side by side (at ${SECONDS} s)"
run_tests --test-dir build -L realtime -R "$stall_rows" --parallel 2 || failed=1
echo "==== tests against the clock beside others (at ${SECONDS} s)"
run_tests --test-dir build -L realtime -LE 'alone|long' --parallel 4 || failed=1
if [ "${TARVOLIN_SANITIZERS:-1}" != 0 ]; then
    if sanitizer_realtime_built; then
        echo "==== sanitizer build: tests against the clock beside others (at ${SECONDS} s)"
        sanitized run_tests --test-dir build-sanitizers -L sanitizers -L realtime -LE alone --parallel 4 || failed=1
    fi
fi
echo "==== tests against the clock beside the builds ended (at ${SECONDS} s)"
if [ "${TARVOLIN_SANITIZERS:-1}" != 0 ]; then
    finish sanitizer || true
fi
finish normal || true
echo "==== tests against the clock on an otherwise idle machine (at ${SECONDS} s)"
run_tests --test-dir build -L idle -LE long || failed=1
echo "==== the test command took ${SECONDS} s"
exit "$failed"
