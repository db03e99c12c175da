#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless but the one
# labelled long (the half-hour full take on PipeWire: ctest -L long); then
# builds the tests again with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs them there too (TARVOLIN_SANITIZERS=0 leaves that build out).
#
# Most tests only compute; those labelled realtime mostly wait on the clock.
# So the computing work (those tests, the sanitizer build, the sanitizer
# build's computing tests) runs in the background, scheduled only when nothing
# else wants the processor or the disk (SCHED_IDLE, idle I/O class), beside the
# tests against the clock and their sound servers. A background part's output
# is printed when the part has ended.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
declare -A background
failed=0

# A test that runs against the clock can lose to a machine too busy for real
# time; a failing test runs up to twice more, its first output stays in the
# log, and a fault that shows every time still fails the run.
run_tests() {
    ctest --output-on-failure --repeat until-pass:3 --timeout 900 "$@"
}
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
    echo "==== $1"
    cat "$logs/$1"
    if [ "$status" != 0 ]; then
        echo "==== $1 failed"
        failed=1
    fi
    return "$status"
}

list_tests build
start_in_background tests run_tests --test-dir build -LE 'realtime|long' --parallel "$jobs"
if [ "${TARVOLIN_SANITIZERS:-1}" != 0 ]; then
    start_in_background sanitizer-build bash scripts/build-sanitizers.sh
fi
echo "==== tests against the clock"
run_tests --test-dir build -L realtime -LE long --parallel 4 || failed=1
if [ "${TARVOLIN_SANITIZERS:-1}" != 0 ] && finish sanitizer-build; then
    list_tests build-sanitizers
    start_in_background sanitizer-tests sanitized run_tests --test-dir build-sanitizers -L sanitizers -LE realtime --parallel "$jobs"
    echo "==== sanitizer build: tests against the clock"
    sanitized run_tests --test-dir build-sanitizers -L sanitizers -L realtime --parallel 4 || failed=1
    finish sanitizer-tests || true
fi
finish tests || true
exit "$failed"
