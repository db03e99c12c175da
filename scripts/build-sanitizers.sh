#!/usr/bin/env bash
# Installs what is missing, then configures and builds the tests with
# AddressSanitizer and UndefinedBehaviorSanitizer (Debug) into build-sanitizers/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S . -B build-sanitizers -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVOLIN_BENCH=OFF -DTARVOLIN_PRECOMPILED_HEADERS=ON -DTARVOLIN_UNITY_TESTS=ON \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build build-sanitizers --parallel "$(nproc)"
