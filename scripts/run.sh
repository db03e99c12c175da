#!/usr/bin/env bash
# Installs what is missing, builds, and starts TarvolinLive.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec ./build/TarvolinLive "$@"
