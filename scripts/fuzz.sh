#!/usr/bin/env bash
# Runs a fuzz target of the sanitizer build (fuzz/) for a while:
#   bash scripts/fuzz.sh TARGET [SECONDS]   one target, 600 s unless told
#   bash scripts/fuzz.sh all SECONDS        every target in turn
# A target starts from its seed corpus, fuzz/corpus/TARGET, which it only
# reads: the inputs it finds, and any input that makes it fail, go to the
# scratch folder build-sanitizers/fuzz-finds/TARGET. An input that found a
# fault joins the corpus by hand once the fault is mended, so that the
# corpus replay (ctest -L fuzz) keeps it mended.
# libFuzzer's last line gives the executions (#N), the coverage (cov, ft)
# and the speed; "all" prints only that line for each target, or the whole
# output of a target that failed.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/fuzz.sh TARGET|all [SECONDS]}
seconds=${2:-600}

if [ "$target" = all ]; then
    bash scripts/build-sanitizers.sh fuzz_targets >/dev/null
    status=0
    for corpus in fuzz/corpus/*/; do
        name=$(basename "$corpus")
        log=build-sanitizers/fuzz-finds/$name.log
        mkdir -p build-sanitizers/fuzz-finds
        if TARVOLIN_FUZZ_BUILT=1 bash "$0" "$name" "$seconds" >"$log" 2>&1; then
            echo "$name: $(grep -E '^#[0-9]+' "$log" | tail -n 1)"
        else
            echo "$name failed:"
            cat "$log"
            status=1
        fi
    done
    exit "$status"
fi

if [ ! -d "fuzz/corpus/$target" ]; then
    echo "No fuzz target $target; the targets are: $(ls fuzz/corpus | tr '\n' ' ')" >&2
    exit 2
fi
[ -n "${TARVOLIN_FUZZ_BUILT:-}" ] || bash scripts/build-sanitizers.sh "${target}Fuzzer"
source scripts/sanitizer-environment.sh
finds=build-sanitizers/fuzz-finds/$target
mkdir -p "$finds/corpus"
# An input that takes longer than this is a fault of its own (a hang).
exec "build-sanitizers/fuzz/${target}Fuzzer" -max_total_time="$seconds" -timeout=60 -print_final_stats=1 \
    -artifact_prefix="$finds/" "$finds/corpus" "fuzz/corpus/$target"
