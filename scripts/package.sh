#!/usr/bin/env bash
# Installs what is missing, makes a release build in build-package/ (apart
# from build/), and packs it as tarvolinlive_<version>_<arch>.deb in the
# project folder through CPack. Then checks the package as Debian does:
# lintian finds no error in it, and its metainfo and desktop entry validate.
# Install it with: sudo apt-get install ./tarvolinlive_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Debian's own flags: its optimisation level (-O2), and all its hardening
# (stack protector, fortified functions, read-only relocations bound at
# start). The debugging information they add is stripped from the package.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
    -DTARVOLIN_TESTS=OFF -DTARVOLIN_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build build-package --parallel "$(nproc)"
rm -rf build-package/packages
(cd build-package && cpack -G DEB -B "$PWD/packages" >/dev/null)
deb="$(find build-package/packages -maxdepth 1 -name 'tarvolinlive_*.deb')"
cp "$deb" .
deb="$(basename "$deb")"

# Lintian's remarks are printed; only an error fails.
lintian --fail-on error "$deb"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$root"/usr/share/applications/*.desktop
echo "made and checked $deb"
