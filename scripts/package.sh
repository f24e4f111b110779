#!/usr/bin/env bash
# Installs what is missing, builds the two programs (Release, no tests or benchmarks) in their
# own build directory, and makes the Debian package; prints its path.
#
#   scripts/package.sh            # build-package/quorvix-updater_VERSION_ARCH.deb
#   BUILD_DIR=/tmp/pkg scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh >&2
build=${BUILD_DIR:-build-package}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUORVIX_TESTS=OFF -DQUORVIX_BENCH=OFF ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "$(nproc)" >&2  # standard output carries only the path
rm -f "$build"/quorvix-updater_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/quorvix-updater_*.deb)
echo "$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")"
