#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs the tests labelled "sanitizers" there: every test but the stall test,
# whose timing does not hold in this build, and the long rows that prove the
# server's stream (tests/TestProperties.cmake says which). The test command
# runs the same tests, beside the normal build's, but for those against the
# clock that must run alone.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-sanitizers.sh
source scripts/sanitizer-environment.sh
source scripts/run-tests.sh
run_tests --test-dir build-sanitizers -L sanitizers --parallel "$(nproc)"
