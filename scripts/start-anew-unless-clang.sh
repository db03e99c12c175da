#!/usr/bin/env bash
# Removes the build folder given if it was configured for a compiler other
# than Clang: CMake keeps a folder's first compiler, and would configure it
# afresh without the settings the build scripts give.
set -euo pipefail
if [ -f "$1/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++' "$1/CMakeCache.txt"; then
    rm -rf "$1"
fi
