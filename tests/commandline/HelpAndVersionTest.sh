#!/usr/bin/env bash
# --version and --help answer on standard output and exit 0, with no display
# at all, as command-line programs conventionally do.
set -euo pipefail
program="$1"
expected_version="$2"
fail() { echo "FAILED: $*"; exit 1; }
headless() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@"; }
version="$(headless --version)" || fail "--version exited with status $?"
[ "$version" = "TarvolinLive $expected_version" ] || fail "--version printed \"$version\""
help="$(headless --help)" || fail "--help exited with status $?"
grep -q -- '--reset-settings' <<<"$help" || fail "--help does not name --reset-settings"
grep -q -- '--version' <<<"$help" || fail "--help does not name --version"
grep -q -- '--measure' <<<"$help" || fail "--help does not name --measure"
echo "help and version answered without a display"
