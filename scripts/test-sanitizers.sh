#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs the tests labelled "sanitizers" there: every test but the stall test,
# whose timing does not hold in this build (tests/TestProperties.cmake says
# which). The test command runs the same tests, beside the normal build's.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-sanitizers.sh
source scripts/sanitizer-environment.sh
# A test that runs against the clock can lose to a machine too busy for real
# time; a failing test runs up to twice more, its first output stays in the log, and
# a fault that shows every time still fails the run.
ctest --test-dir build-sanitizers -L sanitizers --output-on-failure --repeat until-pass:3 --parallel "$(nproc)" --timeout 900
