#!/usr/bin/env bash
# Installs what is missing, builds, and shows the updater at work: a sample application at
# version 1.0 is brought to version 2.0 from a release served on 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-deps.sh
# Only what the demonstration runs: the two programs and the file server.
scripts/build.sh QuorvixUpdater QuorvixUpdaterChecker quorvix_file_server
build=${BUILD_DIR:-build}
updater=$root/$build/bin/QuorvixUpdater
server=$root/$build/bin/quorvix_file_server
checker=$root/$build/bin/QuorvixUpdaterChecker

scratch=$(mktemp -d /tmp/quorvix-demo.XXXXXX)
server_pid=
cleanup() {
    if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT

# The publisher's side: the release, its file list and the manifest.
site=$scratch/site
mkdir -p "$site"
cp -r demo/release-2.0 "$site/release-2.0"
if [ -x "$checker" ]; then
    "$checker" scan "$site/release-2.0" -o "$site/files-2.0.json"
else
    cp demo/files-2.0.json "$site/files-2.0.json"
fi
echo '<html><body>Demo help</body></html>' > "$site/help.html"
"$server" "$site" > "$scratch/port" 2> "$scratch/server.log" &
server_pid=$!
for _ in $(seq 100); do [ -s "$scratch/port" ] && break; sleep 0.05; done
port=$(head -n1 "$scratch/port")
[ -n "$port" ] || { echo "the file server did not start:" >&2; cat "$scratch/server.log" >&2; exit 1; }
base=http://127.0.0.1:$port
sed "s|@BASE@|$base|g" demo/manifest.json.in > "$site/manifest.json"

# The user's side: version 1.0 installed, with the updater beside it.
app=$scratch/app
cp -r demo/release-1.0 "$app"
cp "$updater" "$app/QuorvixUpdater"

listing() {
    (cd "$app" && find . -path ./QuorvixUpdaterCache -prune -o -type f ! -name QuorvixUpdater \
        ! -name started.log -print | sed 's|^\./||' | LC_ALL=C sort |
        while IFS= read -r f; do printf '  %s  %s  %s\n' "$(rhash --printf '%C' "$f")" \
            "$(stat -c %A "$f")" "$f"; done)
}

echo
echo "== Release served at $base/manifest.json:"
sed 's/^/  /' "$site/manifest.json"; echo
echo "== Application directory before the update (CRC-32, mode, name):"
listing > "$scratch/before"; cat "$scratch/before"

echo
echo "== Is there an update? QuorvixUpdater --check-updates (16: yes, 4: up to date)"
set +e; (cd "$app" && ./QuorvixUpdater --console --check-updates -u "$base/manifest.json"); code=$?; set -e
echo "   exit code $code"

echo
echo "== QuorvixUpdater --console -u $base/manifest.json"
set +e; (cd "$app" && ./QuorvixUpdater --console -u "$base/manifest.json"); code=$?; set -e
echo "   exit code $code"
# The main program starts one second after the update, detached from the updater.
for _ in $(seq 100); do [ -s "$app/started.log" ] && break; sleep 0.05; done

echo
echo "== Application directory after the update:"
listing > "$scratch/after"; cat "$scratch/after"
echo
echo "== What changed (- before, + after):"
changes=$(diff -u "$scratch/before" "$scratch/after" | grep '^[-+] ' || true)
if [ -n "$changes" ]; then echo "$changes"; else echo "  nothing"; fi
echo
echo "== The application was started by the updater:"
sed 's/^/  /' "$app/started.log" 2>/dev/null || echo "  (not started)"
echo "== Recorded in QuorvixUpdaterCache/conf.ini:"
echo "  $(cat "$app/QuorvixUpdaterCache/conf.ini")"

echo
echo "== Again: QuorvixUpdater --check-updates (4: up to date)"
set +e; (cd "$app" && ./QuorvixUpdater --console --check-updates -u "$base/manifest.json"); code=$?; set -e
echo "   exit code $code"
