#!/usr/bin/env bash
# Installs what is missing, then configures and builds the tests with
# AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitizers/.
#
# This build uses Clang, as the normal build does; its AddressSanitizer is
# the reference one, and it compiles the unoptimised, instrumented test code
# in about half GCC's time. The code
# under test is optimised a little (-O1), as AddressSanitizer advises, and
# keeps line tables (-g1), so that a report names each function, file and line.
# The fuzz targets of the readers of outside input (fuzz/) are built here too.
# Targets given as arguments are built alone; the test command builds the
# programs that run against the clock first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/start-anew-unless-clang.sh build-sanitizers
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S . -B build-sanitizers -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DTARVOLIN_BENCH=OFF -DTARVOLIN_PRECOMPILED_HEADERS=ON -DTARVOLIN_UNITY_TESTS=ON -DTARVOLIN_FUZZ=ON \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build build-sanitizers --parallel "$(nproc)" ${1:+--target "$@"}
