#!/usr/bin/env bash
# Packs the finished build as the Debian package with CPack (the build itself
# is not repeated), has lintian check it, unpacks it into a temporary root, and
# checks what a user gets: the files a desktop and a software centre look for,
# valid metadata, the program's version and batch commands run from there, and
# a manual page that renders cleanly and names every option the program has.
set -euo pipefail
build="$1"
source="$2"
version="$3"
if ! command -v dpkg-deb >/dev/null; then
    echo "SKIPPED: dpkg-deb is missing, so no Debian package can be made or unpacked here"
    exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/packages" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack could not make the package"; }
deb="$work/packages/tarvolinlive_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb") was made"

lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian found errors"; }
# The dependencies come from the libraries the program links.
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libqt6widgets6 libpulse0 libfftw3-single3 libsndfile1 libsoxr0; do
    grep -q "\b$library\b" <<<"$depends" || fail "the package does not depend on $library: $depends"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
usr="$root/usr"
program="$usr/bin/TarvolinLive"
entry="$usr/share/applications/tarvolinlive.desktop"
metainfo="$usr/share/metainfo/org.tarvolinlive.TarvolinLive.metainfo.xml"
manual="$usr/share/man/man1/tarvolinlive.1.gz"
docs="$usr/share/doc/tarvolinlive"
for file in "$program" "$entry" "$metainfo" "$manual" "$usr/share/man/man1/TarvolinLive.1.gz" "$docs/copyright" \
            "$docs/changelog.gz" "$usr/share/icons/hicolor/48x48/apps/tarvolinlive.png" \
            "$usr/share/icons/hicolor/128x128/apps/tarvolinlive.png" \
            "$usr/share/icons/hicolor/scalable/apps/tarvolinlive.svg"; do
    [ -e "$file" ] || fail "the package has no ${file#"$root"}"
done
[ -x "$program" ] || fail "the program is not executable"
file -b "$program" | grep -q ', stripped' || fail "the program is not stripped"

desktop-file-validate "$entry" || fail "the desktop entry is not valid"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log"; fail "the metainfo is not valid"; }
grep -q '<launchable type="desktop-id">tarvolinlive.desktop</launchable>' "$metainfo" ||
    fail "the metainfo does not launch the desktop entry"
# Each screenshot is one of the pictures in docs/, published under the same name.
screenshots="$(sed -n 's|.*<image>.*/docs/\([^<]*\)</image>.*|\1|p' "$metainfo")"
[ -n "$screenshots" ] || fail "the metainfo shows no screenshot from docs/"
for picture in $screenshots; do
    [ -f "$source/docs/$picture" ] || fail "the screenshot $picture is not in docs/"
done
# The newest release in the metainfo and in the changelog is this version.
newest_release="$(grep -o -m1 '<release version="[^"]*"' "$metainfo" | cut -d'"' -f2)"
[ "$newest_release" = "$version" ] || fail "the metainfo's newest release is $newest_release, not $version"
gzip -t "$docs/changelog.gz" || fail "the changelog is not gzipped whole"
newest_change="$(zcat "$docs/changelog.gz" | sed -n '1s/^tarvolinlive (\([^)]*\)).*/\1/p')"
[ "$newest_change" = "$version" ] || fail "the changelog's newest entry is \"$newest_change\", not $version"

# The unpacked program, with no display, as a script would run it.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@"; }
[ "$(run --version)" = "TarvolinLive $version" ] || fail "--version printed \"$(run --version)\""
sound="$work/tone-1000Hz.wav"
sox -q -n -r 44100 -c 1 -b 16 "$sound" synth 2 sine 1000 vol 0.5
run --export-pages "$work/pages" --transform 256 "$sound" || fail "--export-pages exited with status $?"
file "$work/pages/page-0001.png" | grep -q 'PNG image data' || fail "--export-pages wrote no first page"
table="$(run --measure 0.2 1.8 "$sound")" || fail "--measure exited with status $?"
[ "$(wc -l <<<"$table")" = 2 ] || fail "--measure did not print a header and one row: $table"
peak="$(awk -F'\t' 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "Peak Freq (Hz)") column = i }
                    NR == 2 { print $column }' <<<"$table")"
awk -v peak="$peak" 'BEGIN { exit !(peak > 990 && peak < 1010) }' || fail "--measure found the 1 kHz tone at \"$peak\" Hz"

# The manual renders without a warning and names every option --help lists.
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 "$manual" >/dev/null 2>"$work/man.log" ||
    fail "man -l could not render the page"
[ ! -s "$work/man.log" ] || { cat "$work/man.log"; fail "the page renders with warnings"; }
page="$(LC_ALL=C MANWIDTH=80 man -l "$manual" | col -b)"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'BATCH COMMANDS' 'EXIT STATUS' FILES EXAMPLES; do
    grep -q "^$section\$" <<<"$page" || fail "the page has no section $section"
done
for option in $(run --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "$option\b" <<<"$page" || fail "the page does not describe $option"
done
grep -q 'TarvolinLive.conf' <<<"$page" || fail "the page does not name the settings file"
grep -q 'take-1' <<<"$page" || fail "the page does not name the take file"
echo "packed $(basename "$deb"), unpacked and checked it"
