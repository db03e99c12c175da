#!/usr/bin/env bash
# Starts a private sound server for the sound tests, PulseAudio or PipeWire
# with its pulse server, with a pipe source as the default input and a null
# sink as the default output, and prints the id of its process group. The
# sink is mono at 44100 Hz, so its monitor hears every sample played. Nothing
# system-wide changes: the server lives in the given runtime folder and is
# stopped through its process group.
#   test-sound-server.sh start DIR [OWNER_PID] [pulseaudio|pipewire]
#       prints the group id; DIR/src.fifo takes s16le mono 44100 Hz. With
#       OWNER_PID the server is stopped when that process ends, even if it
#       crashed. PulseAudio is the default.
#   test-sound-server.sh stop GROUP
# TARVOLIN_PIPEWIRE_MIN_QUANTUM sets PipeWire's shortest cycle (512 by
# default; PipeWire's own default, a desktop's, is 32).
set -euo pipefail

# pactl, bounded: a call made while PipeWire's pulse server is starting now
# and then gets no answer until libpulse gives up, 30 s later, which outlasts
# any take waiting for the server to come back. A call that hangs is tried
# again instead.
ask() {
    timeout 2 pactl "$@"
}

# PulseAudio alone, with the modules loaded from its command line.
start_pulseaudio() {
    local dir="$1"
    setsid pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
        --load=module-native-protocol-unix \
        --load="module-pipe-source source_name=testsrc file=$dir/src.fifo format=s16le rate=44100 channels=1" \
        --load="module-null-sink sink_name=testsink format=s16le rate=44100 channels=1 norewinds=1" \
        >"$dir/server.log" 2>&1 </dev/null &
    echo $!
}

# PipeWire, its session manager and its pulse server, with a session bus of
# their own, in one process group. The graph runs at 44100 Hz only, so no
# stream is resampled. The modules are loaded once the pulse server answers.
start_pipewire() {
    local dir="$1"
    local config="$dir/config"
    mkdir -p "$config/pipewire/pipewire.conf.d"
    # The graph runs at the pipe's rate, so nothing is resampled, and in cycles
    # of at least 512 samples: the shortest cycles, which a 10 ms fragment
    # asks for, miss a cycle now and then on a loaded two-core machine.
    cat >"$config/pipewire/pipewire.conf.d/rate.conf" <<EOF
context.properties = {
    default.clock.rate = 44100
    default.clock.allowed-rates = [ 44100 ]
    default.clock.min-quantum = ${TARVOLIN_PIPEWIRE_MIN_QUANTUM:-512}
}
EOF
    rm -rf "$dir/bus" "$dir/pipewire-0" "$dir/pipewire-0.lock" "$dir/pulse"
    export PIPEWIRE_RUNTIME_DIR="$dir" XDG_CONFIG_HOME="$config"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus"
    setsid bash -c '
        dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS" &
        for _ in $(seq 1 100); do [ -S "$XDG_RUNTIME_DIR/bus" ] && break; sleep 0.02; done
        pipewire &
        for _ in $(seq 1 100); do [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break; sleep 0.02; done
        wireplumber &
        pipewire-pulse &
        wait' >"$dir/server.log" 2>&1 </dev/null &
    echo $!
}

# Runs a command until it succeeds; false once the server's time to get
# ready (ready_by, in SECONDS) is up.
ready_by=0
until_ready() {
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$ready_by" ] || return 1
        sleep 0.05
    done
}
has_the_pipe() {
    ask list short sources 2>/dev/null | grep -q testsrc
}
take_the_defaults() {
    ask set-default-source testsrc && ask set-default-sink testsink
}

# Waits until the server answers, then loads the pipe and the sink where
# the server did not load them itself, and makes them the defaults.
get_ready() {  # dir kind
    local dir="$1"
    until_ready ask info || return 1
    if [ "$2" = pipewire ]; then
        # The pulse server may answer before PipeWire has loaded all it needs
        # to make the pipe; then loading is refused for a moment.
        until_ready ask load-module module-pipe-source source_name=testsrc file="$dir/src.fifo" \
            format=s16le rate=44100 channels=1 || return 1
        until_ready ask load-module module-null-sink sink_name=testsink format=s16le rate=44100 channels=1 ||
            return 1
        # The session manager may pick its own defaults a moment later.
        until_ready has_the_pipe || return 1
    fi
    # PipeWire's pulse server refuses defaults ("Not supported") until the
    # session manager has made its settings store, which can come a moment
    # after the pipe.
    until_ready take_the_defaults
}

# Whether every process of the group has ended within so many seconds.
gone_within() {  # seconds group
    local until=$((SECONDS + $1))
    while kill -0 -- "-$2" 2>/dev/null; do
        [ "$SECONDS" -lt "$until" ] || return 1
        sleep 0.02
    done
}

case "${1:-}" in
start)
    dir="$2"
    kind="${4:-pulseaudio}"
    mkdir -p "$dir"
    chmod 700 "$dir"
    export XDG_RUNTIME_DIR="$dir"
    export PULSE_RUNTIME_PATH="$dir/pulse"
    export HOME="$dir"
    # A server that is not ready within its time is ended and started anew,
    # with more time each try: now and then PipeWire's pulse server, just
    # started, answers no one for half a minute, longer than a take waits
    # for its server to come back.
    group=""
    for patience in 3 6 12; do
        # A server that was killed leaves its pipe behind; the new one makes
        # its own.
        rm -f "$dir/src.fifo"
        case "$kind" in
        pulseaudio) group=$(start_pulseaudio "$dir") ;;
        pipewire) group=$(start_pipewire "$dir") ;;
        *) echo "unknown sound server: $kind" >&2; exit 2 ;;
        esac
        ready_by=$((SECONDS + patience))
        if get_ready "$dir" "$kind"; then break; fi
        kill -9 -- "-$group" 2>/dev/null || true
        gone_within 2 "$group" || true
        group=""
    done
    if [ -z "$group" ]; then
        echo "the $kind server did not get ready" >&2
        exit 1
    fi
    if [ -n "${3:-}" ]; then
        owner="$3"
        (while kill -0 "$owner" 2>/dev/null; do sleep 1; done; kill -- "-$group" 2>/dev/null) \
            </dev/null >/dev/null 2>&1 &
    fi
    echo "$group"
    ;;
stop)
    kill -- "-$2" 2>/dev/null || true
    gone_within 5 "$2" && exit 0
    kill -9 -- "-$2" 2>/dev/null || true
    ;;
*)
    echo "usage: $0 start DIR [OWNER_PID] [pulseaudio|pipewire] | stop GROUP" >&2
    exit 2
    ;;
esac
