#!/usr/bin/env bash
# Installs what is missing, builds, and shows the updater at work.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exe=build/bin/QuorvixUpdater
echo "== QuorvixUpdater without arguments"
"$exe" --console || true
echo "== QuorvixUpdater -u http://127.0.0.1:1/m.json"
"$exe" --console -u http://127.0.0.1:1/m.json || true
