#!/usr/bin/env bash
# Retakes docs/updater.png: the updater window in the middle of a download (both bars part-way,
# file count, state line with percent and speed), from the real program under Xvfb against a
# throttled local server publishing a small generated sample.
#
#   scripts/screenshot-updater.sh [output.png]
#
# CAPTURE_AFTER (seconds, default 7.2) moves the moment of the picture on a slow machine.
# Needs a build (BUILD_DIR, default build/) with the targets QuorvixUpdater and
# window_sample_server, and xvfb-run, ImageMagick's import, fonts-noto-cjk.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BUILD_DIR:-build}
output=${1:-docs/updater.png}
case "$output" in /*) ;; *) output="$root/$output" ;; esac

cmake --build "$build" -j2 --target QuorvixUpdater window_sample_server >/dev/null

work=$(mktemp -d)
server_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The published release: six files of 1.2 MB; at 480 kB/s each takes about 2.5 seconds.
mkdir -p "$work/published/bin" "$work/published/data" "$work/app"
for name in bin/demo-app bin/libdemo.so data/assets.pak data/music.ogg data/textures.pak \
    data/translations.dat; do
    head -c 1200000 /dev/urandom >"$work/published/$name"
done
cp "$build/bin/QuorvixUpdater" "$work/app/QuorvixUpdater"

"$build/tests/window/window_sample_server" "$work/published" 480000 "2.0.0" \
    "Quorvix Demo 2.0" >"$work/address" &
server_pid=$!
for _ in $(seq 100); do
    [ -s "$work/address" ] && break
    sleep 0.1
done
address=$(head -n 1 "$work/address")
[ -n "$address" ] || { echo "the sample server did not start" >&2; exit 1; }

# The screen is exactly the window's size, so the centred window fills it. English texts.
cat >"$work/capture.sh" <<'EOF_CAPTURE'
set -eu
cd "$1/app"
LANGUAGE=en LC_ALL=C.UTF-8 LANG=C.UTF-8 ./QuorvixUpdater -u "$2" 2>"$1/updater.log" &
pid=$!
# Two files done and the third part-way.
sleep "$3"
import -window root "$1/shot.png"
kill "$pid" 2>/dev/null || true
EOF_CAPTURE
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 700x350x24 -dpi 96" \
    bash "$work/capture.sh" "$work" "$address" "${CAPTURE_AFTER:-7.2}"

mkdir -p "$(dirname "$output")"
convert "$work/shot.png" -strip "$output"
echo "wrote $output"
