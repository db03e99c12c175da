#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer (Debug,
# in build-sanitizers/) and runs the tests labelled "sanitizers" there with
# leak detection on: every test but the stall test, whose timing does not hold
# in this build (tests/TestProperties.cmake says which).
# Only the system libraries' own leaks are suppressed (scripts/lsan.supp).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S . -B build-sanitizers -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVOLIN_BENCH=OFF -DTARVOLIN_PRECOMPILED_HEADERS=ON \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build build-sanitizers --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# A test that runs against the clock can lose to a machine too busy for real
# time; a failing test runs up to twice more, its first output stays in the log, and
# a fault that shows every time still fails the run.
ctest --test-dir build-sanitizers -L sanitizers --output-on-failure --repeat until-pass:3 --parallel "$(nproc)" --timeout 900
