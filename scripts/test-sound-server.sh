#!/usr/bin/env bash
# Starts a private PulseAudio server for the sound tests, with a pipe source as
# the default input and a null sink as the default output, and prints its
# process id. The sink is mono at 44100 Hz and never rewinds, so its monitor
# hears every sample played exactly once. Nothing system-wide changes:
# the server lives in the given runtime folder and is stopped by its pid.
#   test-sound-server.sh start DIR [OWNER_PID]
#       prints the pid; DIR/src.fifo takes s16le mono 44100 Hz. With OWNER_PID the
#       server is stopped when that process ends, even if it crashed.
#   test-sound-server.sh stop PID
set -euo pipefail

case "${1:-}" in
start)
    dir="$2"
    mkdir -p "$dir"
    chmod 700 "$dir"
    # A server that was killed leaves its pipe behind; the new one makes its own.
    rm -f "$dir/src.fifo"
    export XDG_RUNTIME_DIR="$dir"
    export PULSE_RUNTIME_PATH="$dir/pulse"
    export HOME="$dir"
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
        --load=module-native-protocol-unix \
        --load="module-pipe-source source_name=testsrc file=$dir/src.fifo format=s16le rate=44100 channels=1" \
        --load="module-null-sink sink_name=testsink format=s16le rate=44100 channels=1 norewinds=1" \
        >"$dir/server.log" 2>&1 &
    pid=$!
    for _ in $(seq 1 100); do
        if pactl info >/dev/null 2>&1; then break; fi
        sleep 0.05
    done
    pactl set-default-source testsrc
    pactl set-default-sink testsink
    if [ -n "${3:-}" ]; then
        owner="$3"
        (while kill -0 "$owner" 2>/dev/null; do sleep 1; done; kill "$pid" 2>/dev/null) </dev/null >/dev/null 2>&1 &
    fi
    echo "$pid"
    ;;
stop)
    kill "$2" 2>/dev/null || true
    for _ in $(seq 1 100); do
        kill -0 "$2" 2>/dev/null || exit 0
        sleep 0.05
    done
    kill -9 "$2" 2>/dev/null || true
    ;;
*)
    echo "usage: $0 start DIR | stop PID" >&2
    exit 2
    ;;
esac
