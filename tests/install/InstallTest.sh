#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that the program, a
# valid desktop entry and the icons land where a desktop looks for them.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "FAILED: $*"; exit 1; }
[ -x "$prefix/bin/TarvolinLive" ] || fail "no program in bin"
entry="$prefix/share/applications/tarvolinlive.desktop"
[ -f "$entry" ] || fail "no desktop entry"
desktop-file-validate "$entry" || fail "the desktop entry is not valid"
grep -q '^Categories=.*Audio;' "$entry" || fail "the desktop entry is not in the Audio category"
for type in audio/x-wav audio/x-aiff audio/flac audio/ogg audio/mpeg; do
    grep -q "^MimeType=.*$type;" "$entry" || fail "the desktop entry does not open $type"
done
grep -q '^Exec=TarvolinLive %f$' "$entry" || fail "the desktop entry does not pass the file"
for size in 48 128; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/tarvolinlive.png"
    [ -f "$icon" ] || fail "no ${size} px icon"
    file "$icon" | grep -q "PNG image data, $size x $size" || fail "the ${size} px icon is not ${size} px"
done
[ -f "$prefix/share/icons/hicolor/scalable/apps/tarvolinlive.svg" ] || fail "no scalable icon"
echo "installed and checked in $prefix"
