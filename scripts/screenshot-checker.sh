#!/usr/bin/env bash
# Takes docs/checker.png: the checker's dialog under Xvfb after a scan of a small sample release.
#
#   scripts/screenshot-checker.sh [OUTPUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/checker.png}
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j 2 --target builder_screenshot_driver >/dev/null
driver=$(find "$build" -name builder_screenshot_driver -type f -perm -u+x | head -1)

# A fixed, readable place: the path shows in the picture.
work=/tmp/checker-sample
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
sample="$work/Vantrel-2.1.0"
mkdir -p "$sample"/{bin/plugins,data/lang,数据}
printf 'Vantrel main program\n'   > "$sample/bin/Vantrel"
printf 'core library %.0s' {1..400} > "$sample/bin/libvantrel-core.so.2"
printf 'image plugin\n'           > "$sample/bin/plugins/libimage.so"
printf 'network plugin\n'         > "$sample/bin/plugins/libnet.so"
printf 'QuorvixUpdater\n'         > "$sample/bin/QuorvixUpdater"
printf '{"theme":"light"}\n'      > "$sample/data/settings.json"
printf 'hello=Hello\n'            > "$sample/data/lang/en.ini"
printf 'hello=你好\n'              > "$sample/data/lang/zh_CN.ini"
printf 'hello=Bonjour\n'          > "$sample/data/lang/fr.ini"
printf '使用说明\n'                 > "$sample/数据/说明.txt"
printf 'Release notes 2.1.0\n'    > "$sample/README.txt"
: > "$sample/data/empty.cache"
ln -s missing-target "$sample/data/broken-link"   # listed with an empty hash

ready="$work/ready"
shot="$work/screen.png"
export DRIVER="$driver" SAMPLE="$sample" READY="$ready" SHOT="$shot"
xvfb-run -a -s "-screen 0 800x600x24 -dpi 96" bash -c '
  "$DRIVER" "$SAMPLE" "$READY" >/dev/null &
  pid=$!
  for _ in $(seq 300); do [ -s "$READY" ] && break; sleep 0.1; done
  [ -s "$READY" ] || { kill $pid; echo "the dialog did not come up" >&2; exit 1; }
  import -window root "$SHOT"
  kill $pid
'
read -r width height x y < "$ready"
mkdir -p "$(dirname "$out")"
convert "$shot" -crop "${width}x${height}+${x}+${y}" +repage "$out"
echo "wrote $out (${width}x${height})"
