#!/usr/bin/env bash
# Installs what is missing, builds, and shows the updater at work: the sample release 2.0 is
# published and signed with minisign, served on 127.0.0.1, and a sample application at version
# 1.0 is brought up to date from it. Then an attacker tampers with the served site, and the
# updater refuses every tampered document or file without changing the application.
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

# The site is served from an empty folder first: publish needs the base URL, which holds the
# server's port. The server serves files as they appear.
site=$scratch/site
mkdir -p "$site"
"$server" "$site" > "$scratch/port" 2> "$scratch/server.log" &
server_pid=$!
for _ in $(seq 100); do [ -s "$scratch/port" ] && break; sleep 0.05; done
port=$(head -n1 "$scratch/port")
[ -n "$port" ] || { echo "the file server did not start:" >&2; cat "$scratch/server.log" >&2; exit 1; }
base=http://127.0.0.1:$port
manifest_url=$base/manifest.json

# Runs a command in the application folder $1, prints its exit code and never stops the script.
run_in() {
    local dir=$1 code
    shift
    set +e; (cd "$dir" && "$@"); code=$?; set -e
    echo "   exit code $code"
}

# One line per application file (CRC-32, mode, name), without the updater's own files.
listing() {
    (cd "$1" && find . -path ./QuorvixUpdaterCache -prune -o -type f ! -name QuorvixUpdater \
        ! -name QuorvixUpdater.pub ! -name started.log -print | sed 's|^\./||' | LC_ALL=C sort |
        while IFS= read -r f; do printf '  %s  %s  %s\n' "$(rhash --printf '%C' "$f")" \
            "$(stat -c %A "$f")" "$f"; done)
}

recorded_version() {
    sed -n 's/.*"version":"\([^"]*\)".*/\1/p' "$1/QuorvixUpdaterCache/conf.ini" 2>/dev/null || true
}

# A fresh installation of version 1.0 with the updater and the publisher's public key beside it.
install_1_0() {
    cp -r demo/release-1.0 "$1"
    cp "$updater" "$1/QuorvixUpdater"
    cp "$scratch/minisign.pub" "$1/QuorvixUpdater.pub"
}

# Replaces a served file with other bytes, as an attacker on the mirror would; the original is
# kept aside (published files are hard links into the release, so they are never edited).
tamper() {
    mv "$1" "$1.orig"
    { cat "$1.orig"; echo "$2"; } > "$1"
}
untamper() { mv "$1.orig" "$1"; }

# Runs the updater on a fresh 1.0 against the tampered site and tells whether it changed nothing.
attack() {
    local app=$scratch/$1
    install_1_0 "$app"
    listing "$app" > "$scratch/$1.before"
    echo; echo "== QuorvixUpdater --console -u $manifest_url (a fresh 1.0 with the key)"
    run_in "$app" ./QuorvixUpdater --console -u "$manifest_url"
    listing "$app" > "$scratch/$1.after"
    local version
    version=$(recorded_version "$app")
    if cmp -s "$scratch/$1.before" "$scratch/$1.after" && [ -z "$version" ]; then
        echo "== Verdict: refused, nothing changed (listings equal, no version recorded)"
    else
        echo "== Verdict: NOT refused: the application changed or version \"$version\" was recorded"
        diff -u "$scratch/$1.before" "$scratch/$1.after" | grep '^[-+] ' || true
        exit 1
    fi
}

echo
echo "== The publisher makes a key pair once (minisign -G -W: no password, for the demonstration)"
minisign -G -W -p "$scratch/minisign.pub" -s "$scratch/minisign.key" > /dev/null
sed 's/^/  /' "$scratch/minisign.pub"

echo
echo "== QuorvixUpdaterChecker publish demo/release-2.0 --version 2.0 --sha256 -o SITE"
echo '<html><body>Demo help</body></html>' > "$site/help.html"
# The sample release holds no updater; publish warns about it.
"$checker" publish demo/release-2.0 --version 2.0 --base-url "$base" --main start.sh \
    --title "Demo application update" --help-url "$base/help.html" --sha256 -o "$site" 2>&1 |
    sed 's/^/  /'

echo
echo "== minisign -Sm manifest.json 2.0/files.json (the signatures go beside them)"
minisign -S -s "$scratch/minisign.key" -m "$site/manifest.json" "$site/2.0/files.json" > /dev/null
(cd "$site" && find . -type f -name '*.minisig' | sed 's|^\./|  |' | LC_ALL=C sort)

echo
echo "== Release served at $manifest_url:"
sed 's/^/  /' "$site/manifest.json"; echo

echo
echo "== QuorvixUpdaterChecker verify $manifest_url --key QuorvixUpdater.pub"
run_in "$scratch" "$checker" verify "$manifest_url" --key "$scratch/minisign.pub"

# The user's side: version 1.0 installed, with the updater and the public key beside it.
app=$scratch/app
install_1_0 "$app"
echo
echo "== Application directory before the update (CRC-32, mode, name):"
listing "$app" > "$scratch/before"; cat "$scratch/before"

echo
echo "== Is there an update? QuorvixUpdater --check-updates (16: yes, 4: up to date)"
run_in "$app" ./QuorvixUpdater --console --check-updates -u "$manifest_url"

echo
echo "== QuorvixUpdater --console -u $manifest_url (signed, checked with QuorvixUpdater.pub)"
run_in "$app" ./QuorvixUpdater --console -u "$manifest_url"
# The main program starts one second after the update, detached from the updater.
for _ in $(seq 100); do [ -s "$app/started.log" ] && break; sleep 0.05; done

echo
echo "== Application directory after the update:"
listing "$app" > "$scratch/after"; cat "$scratch/after"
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
run_in "$app" ./QuorvixUpdater --console --check-updates -u "$manifest_url"

echo
echo "== Attack 1: data/colours.txt on the mirror gets other bytes after publishing"
mirror_file=$site/2.0/files/data/colours.txt
tamper "$mirror_file" "# added by an attacker"
echo "== The publisher's check finds it: QuorvixUpdaterChecker verify (1: something failed)"
run_in "$scratch" "$checker" verify "$manifest_url" --key "$scratch/minisign.pub"
attack attack1
untamper "$mirror_file"

echo
echo "== Attack 2: a file list that matches a tampered start.sh, without the publisher's key"
cp -r demo/release-2.0 "$scratch/evil-release"
echo 'echo "run by an attacker"' >> "$scratch/evil-release/start.sh"
file_list=$site/2.0/files.json
mv "$file_list" "$file_list.orig"
"$checker" scan "$scratch/evil-release" --sha256 -o "$file_list"
tamper "$site/2.0/files/start.sh" 'echo "run by an attacker"'
attack attack2
untamper "$site/2.0/files/start.sh"
untamper "$file_list"
