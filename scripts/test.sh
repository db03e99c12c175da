#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless; then builds
# the tests again with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# them all there too (TARVOLIN_SANITIZERS=0 leaves that second run out).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
if [ "${TARVOLIN_SANITIZERS:-1}" != 0 ]; then
    bash scripts/test-sanitizers.sh
fi
