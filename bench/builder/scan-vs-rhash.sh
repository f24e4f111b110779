#!/usr/bin/env bash
# Times `QuorvixUpdaterChecker scan` against `rhash --crc32 -r` and against plain `cat` of every
# file, and `scan --sha256` against `rhash --crc32 --sha256 -r`, on one generated release tree
# with the page cache warm, and prints the figures side by side. Targets: scan at most 0.6x
# rhash and at most 1.2x cat; scan --sha256 at most 1.1x rhash with SHA-256.
#
#   bench/builder/scan-vs-rhash.sh [--files N] [--size-mb MB] [--runs R] [--keep] [CHECKER]
#
# CHECKER defaults to build/bin/QuorvixUpdaterChecker. The tree goes to $BENCH_DIR (default: a
# fresh directory under /tmp) and is removed afterwards unless --keep is given; the size shrinks
# to fit when the disk or the memory (page cache) is short.
set -euo pipefail
cd "$(dirname "$0")/../.."

files=20000
size_mb=1536
runs=3
keep=0
checker=build/bin/QuorvixUpdaterChecker
while [ $# -gt 0 ]; do
  case "$1" in
    --files) files=$2; shift 2 ;;
    --size-mb) size_mb=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) checker=$1; shift ;;
  esac
done
[ -x "$checker" ] || { echo "no checker at $checker (build it first)" >&2; exit 1; }
command -v rhash >/dev/null || { echo "rhash is not installed" >&2; exit 1; }

dir=${BENCH_DIR:-$(mktemp -d /tmp/quorvix-scan-bench.XXXXXX)}
mkdir -p "$dir"
cleanup() { [ "$keep" = 1 ] || rm -rf "$dir"; }
trap cleanup EXIT

# Fit the tree into half the free disk and half the available memory (it must stay cached).
free_disk_mb=$(( $(df -Pk "$dir" | awk 'NR==2 {print $4}') / 1024 ))
free_mem_mb=$(( $(awk '/MemAvailable/ {print $2}' /proc/meminfo) / 1024 ))
limit=$(( free_disk_mb / 2 < free_mem_mb / 2 ? free_disk_mb / 2 : free_mem_mb / 2 ))
if [ "$size_mb" -gt "$limit" ]; then
  echo "note: $size_mb MB does not fit comfortably; using $limit MB" >&2
  size_mb=$limit
fi

tree="$dir/release"
if [ ! -d "$tree" ]; then
  echo "building $files files, about $size_mb MB, in $tree ..." >&2
  python3 - "$tree" "$files" "$size_mb" <<'PY'
import os, random, sys
root, count, size_mb = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
random.seed(7)
average = size_mb * 1024 * 1024 // max(count, 1)
block = os.urandom(4 * 1024 * 1024)
for i in range(count):
    # Many small files and a few large ones, as a real release has.
    size = int(random.expovariate(1.0 / average)) if average else 0
    size = min(size, len(block) - 1)
    sub = os.path.join(root, "d%02d" % (i % 50), "s%02d" % (i % 7))
    os.makedirs(sub, exist_ok=True)
    start = (i * 4099) % (len(block) - size) if size else 0
    with open(os.path.join(sub, "f%05d.bin" % i), "wb") as f:
        f.write(i.to_bytes(4, "little") + block[start:start + size])
PY
fi
total_mb=$(du -sm "$tree" | cut -f1)

# Best of several runs after one warming pass, so every tool reads from the page cache.
best_time() {
  local best=
  for _ in $(seq "$runs"); do
    local start end took
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    took=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$took < $best" | bc -l)" = 1 ]; then best=$took; fi
  done
  printf '%.3f' "$best"
}
cat_all() { find "$tree" -type f -print0 | xargs -0 cat >/dev/null; }

cat_all
echo "tree: $(find "$tree" -type f | wc -l) files, $total_mb MB, $(nproc) cores, best of $runs" >&2
checker_s=$(best_time "$checker" scan "$tree" -o -)
rhash_s=$(best_time rhash --crc32 -r "$tree")
cat_s=$(best_time cat_all)
checker_sha_s=$(best_time "$checker" scan "$tree" --sha256 -o -)
rhash_sha_s=$(best_time rhash --crc32 --sha256 -r "$tree")

ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }
printf '%-34s %9s %12s %12s\n' "tool" "seconds" "vs rhash" "vs cat"
printf '%-34s %9s %12s %12s\n' "QuorvixUpdaterChecker scan" "$checker_s" "$(ratio "$checker_s" "$rhash_s")x" "$(ratio "$checker_s" "$cat_s")x"
printf '%-34s %9s %12s %12s\n' "rhash --crc32 -r" "$rhash_s" "1.00x" "$(ratio "$rhash_s" "$cat_s")x"
printf '%-34s %9s %12s %12s\n' "cat of every file > /dev/null" "$cat_s" "$(ratio "$cat_s" "$rhash_s")x" "1.00x"
echo "targets: checker at most 0.60x rhash and at most 1.20x cat"
echo
printf '%-34s %9s %12s %12s\n' "with SHA-256" "seconds" "vs rhash" "vs cat"
printf '%-34s %9s %12s %12s\n' "QuorvixUpdaterChecker scan --sha256" "$checker_sha_s" "$(ratio "$checker_sha_s" "$rhash_sha_s")x" "$(ratio "$checker_sha_s" "$cat_s")x"
printf '%-34s %9s %12s %12s\n' "rhash --crc32 --sha256 -r" "$rhash_sha_s" "1.00x" "$(ratio "$rhash_sha_s" "$cat_s")x"
echo "target: checker --sha256 at most 1.10x rhash --crc32 --sha256"
