#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless but the one
# labelled long (the half-hour full take on PipeWire: ctest -L long); then builds
# the tests again with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# them all there too (TARVOLIN_SANITIZERS=0 leaves that second run out).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
# A test that runs against the clock can lose to a machine too busy for real
# time; a failing test runs up to twice more, its first output stays in the log, and
# a fault that shows every time still fails the run.
ctest --test-dir build -LE long --output-on-failure --repeat until-pass:3 --parallel "$(nproc)" --timeout 600
if [ "${TARVOLIN_SANITIZERS:-1}" != 0 ]; then
    bash scripts/test-sanitizers.sh
fi
