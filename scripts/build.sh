#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/; targets
# given as arguments are built alone.
#
# Clang compiles it, as it does the sanitizer build: it builds this code in
# about half GCC's time, which the test command, two builds on two cores,
# needs. scripts/package.sh makes the package with Debian's compiler, GCC.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/start-anew-unless-clang.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build --parallel "$(nproc)" ${1:+--target "$@"}
