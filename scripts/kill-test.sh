#!/usr/bin/env bash
# Kills the updater (SIGKILL) at random moments of a 200-file update and checks after each kill
# that every file is complete (old or new), that a QuorvixUpdater is in place, and that the next
# run completes the update. Run by hand after scripts/build.sh; not part of the test suite.
#
#   scripts/kill-test.sh [TRIALS] [PARALLEL] [handover]   # defaults: 50 trials, 10 at a time
#
# Each trial starts from a fresh copy of version 1.0 and runs `QuorvixUpdater --console`; one
# trial in four (every trial with "handover") waits for the hand-over to the temporary copy and
# kills inside it. A kill ends
# every updater process of that installation at once (old updater, copy, new updater), as a
# logout or a crash would. An update takes about two minutes: each installed file is followed
# by the designed half-second pause.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
trials=${1:-50}
parallel=${2:-10}
handover_only=${3:-}
build=${BUILD_DIR:-build}
updater=$root/$build/bin/QuorvixUpdater
server=$root/$build/bin/quorvix_file_server
checker=$root/$build/bin/QuorvixUpdaterChecker
for program in "$updater" "$server" "$checker"; do
    [ -x "$program" ] || { echo "missing $program: run scripts/build.sh first" >&2; exit 2; }
done

scratch=$(mktemp -d /tmp/quorvix-kill.XXXXXX)
server_pid=
cleanup() {
    if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
    # Updaters still running from the scratch directory (a trial that hung) go with it.
    for pid in $(updater_pids "$scratch"); do kill -9 "$pid" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT

# Processes whose executable lies below the given directory (the updater, its copy).
updater_pids() {
    local dir=$1 link exe
    for link in /proc/[0-9]*/exe; do
        exe=$(readlink "$link" 2>/dev/null) || continue
        case $exe in "$dir"/*) link=${link#/proc/}; echo "${link%/exe}" ;; esac
    done
}

# Version 1.0 and version 2.0 of an application of 200 files in 10 folders, plus a main
# program; 2.0 also brings a new QuorvixUpdater (the same program with a marker appended,
# which ELF ignores).
old=$scratch/old
new=$scratch/site/files
mkdir -p "$old" "$new"
for i in $(seq -w 1 200); do
    folder=d$(( 10#$i % 10 ))
    mkdir -p "$old/$folder" "$new/$folder"
    size=$(( (10#$i * 7919) % 60000 + 100 ))
    head -c "$size" /dev/urandom > "$old/$folder/file$i.dat"
    head -c "$size" /dev/urandom > "$new/$folder/file$i.dat"
done
printf '#!/bin/sh\nexit 0\n' > "$old/start.sh"
printf '#!/bin/sh\n# 2.0\nexit 0\n' > "$new/start.sh"
chmod 755 "$old/start.sh" "$new/start.sh"
cp "$updater" "$old/QuorvixUpdater"
{ cat "$updater"; printf '\nquorvix kill-test 2.0\n'; } > "$new/QuorvixUpdater"
chmod 755 "$new/QuorvixUpdater"
"$checker" scan "$new" -o "$scratch/site/files.json"

(cd "$new" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) > "$scratch/names"
(cd "$old" && xargs -d '\n' md5sum < "$scratch/names") > "$scratch/old.md5"
(cd "$new" && xargs -d '\n' md5sum < "$scratch/names") > "$scratch/new.md5"

"$server" "$scratch/site" > "$scratch/port" 2> "$scratch/server.log" &
server_pid=$!
for _ in $(seq 100); do [ -s "$scratch/port" ] && break; sleep 0.05; done
port=$(head -n1 "$scratch/port")
[ -n "$port" ] || { echo "the file server did not start" >&2; exit 1; }
base=http://127.0.0.1:$port
printf '{"latest":{"version":"2.0","url":"%s/files.json","mirror":"%s/files"},"main":"start.sh","title":"Kill test"}' \
    "$base" "$base" > "$scratch/site/manifest.json"
manifest=$base/manifest.json

# Waits until no updater runs from the installation any more; false after `limit` seconds.
# One empty scan is not enough: a process that starts its successor and ends while /proc is
# being read (the copy starting the new updater) can be missed by that scan, so three scans in
# a row, half a second apart, must find none.
wait_for_updaters() {
    local app=$1 limit=$2 waited=0 empty=0
    while [ "$empty" -lt 3 ]; do
        if [ -n "$(updater_pids "$app")" ]; then empty=0; else empty=$(( empty + 1 )); fi
        [ "$waited" -lt $(( limit * 2 )) ] || return 1
        sleep 0.5; waited=$(( waited + 1 ))
    done
}

# Prints the number of files that are missing and of files whose content is neither 1.0 nor 2.0
# (names on standard error).
check_files() {
    local app=$1 sums=$1.sums
    (cd "$app" && xargs -d '\n' md5sum -- < "$scratch/names" 2>/dev/null) > "$sums" || true
    comm -23 "$scratch/names" <(cut -c35- "$sums" | LC_ALL=C sort) | sed 's/^/missing: /' >&2
    grep -vxF -f "$scratch/old.md5" -f "$scratch/new.md5" "$sums" | sed 's/^/corrupt: /' >&2 || true
    echo "$(( $(wc -l < "$scratch/names") - $(wc -l < "$sums") ))" \
         "$(grep -cvxF -f "$scratch/old.md5" -f "$scratch/new.md5" "$sums" || true)"
}

# One trial: kill at a random moment, check, run again to the end, check that all is 2.0.
trial() {
    local n=$1 app=$scratch/trial-$n delay
    cp -a "$old" "$app"
    (cd "$app" && exec ./QuorvixUpdater --console -u "$manifest") > "$app.run1.log" 2>&1 &
    if [ "$handover_only" = handover ] || [ $(( n % 4 )) -eq 0 ]; then
        # Inside the self-replacement: the old updater reports the end of its run right before
        # it starts the copy; the copy and the new updater follow within a few seconds.
        for _ in $(seq 3000); do
            grep -q "The automatic update is finished" "$app.run1.log" 2>/dev/null && break
            sleep 0.1
        done
        delay=$(awk -v r="$RANDOM" 'BEGIN { printf "%.2f", r / 32767 * 7 }')
    else
        delay=$(awk -v r="$RANDOM" 'BEGIN { printf "%.2f", r / 32767 * 110 }')
    fi
    sleep "$delay"
    local pids; pids=$(updater_pids "$app")
    [ -z "$pids" ] || kill -9 $pids 2>/dev/null || true
    wait_for_updaters "$app" 10 || true
    local counts; counts=$(check_files "$app" 2>> "$app.check.log")
    local updater_present=1
    cmp -s "$app/QuorvixUpdater" "$old/QuorvixUpdater" || cmp -s "$app/QuorvixUpdater" "$new/QuorvixUpdater" ||
        updater_present=0

    (cd "$app" && ./QuorvixUpdater --console -u "$manifest") > "$app.run2.log" 2>&1 || true
    local rerun_ok=1
    wait_for_updaters "$app" 300 || rerun_ok=0
    if [ "$(check_files "$app" 2>/dev/null)" != "0 0" ] ||
        ! (cd "$app" && md5sum -c --quiet "$scratch/new.md5" > /dev/null 2>&1) ||
        ! grep -q '"version":"2.0"' "$app/QuorvixUpdaterCache/conf.ini" 2>/dev/null ||
        [ -e "$app/TempUpdater.exe" ]; then
        rerun_ok=0
    fi
    echo "$n $delay $counts $updater_present $rerun_ok" > "$scratch/result-$n"
    [ "$rerun_ok" -eq 0 ] || rm -rf "$app" "$app".*
}

echo "release: 200 files + start.sh + QuorvixUpdater at $manifest"
echo "trials: $trials, $parallel at a time"
# Waits for the trials only: the file server runs on in the background.
pids=()
for n in $(seq 1 "$trials"); do
    trial "$n" &
    pids+=("$!")
    if [ "${#pids[@]}" -ge "$parallel" ]; then wait "${pids[0]}"; pids=("${pids[@]:1}"); fi
done
for pid in "${pids[@]}"; do wait "$pid"; done

missing=0; corrupt=0; absent=0; succeeded=0; inside=0
for n in $(seq 1 "$trials"); do
    read -r _ delay m c present ok < "$scratch/result-$n"
    missing=$(( missing + m )); corrupt=$(( corrupt + c ))
    [ "$present" -eq 1 ] || absent=$(( absent + 1 ))
    [ "$ok" -eq 0 ] || succeeded=$(( succeeded + 1 ))
    [ "$handover_only" != handover ] && [ $(( n % 4 )) -ne 0 ] || inside=$(( inside + 1 ))
    [ "$ok" -eq 1 ] || echo "trial $n (kill after ${delay}s) failed; logs kept in $scratch/trial-$n.*" >&2
done
echo "trials: $trials (of which $inside killed during the self-replacement)"
echo "files missing: $missing"
echo "files corrupt: $corrupt"
echo "kills that left no complete QuorvixUpdater: $absent"
echo "re-runs that succeeded: $succeeded of $trials"
if [ "$succeeded" -ne "$trials" ] || [ "$missing" -ne 0 ] || [ "$corrupt" -ne 0 ] || [ "$absent" -ne 0 ]; then
    trap - EXIT
    kill "$server_pid" 2>/dev/null || true
    echo "scratch kept in $scratch" >&2
    exit 1
fi
