#!/usr/bin/env bash
# Checks the Debian package: its files (the two programs under usr/bin and the documents, no
# tests, benchmarks or libraries) and its control fields (name, version, Depends found by
# dpkg-shlibdeps). Builds the package first with scripts/package.sh unless one is given.
# Run by hand, not in CI: a fresh Release build of the package takes minutes.
#
#   scripts/check-package.sh [PACKAGE.deb]
set -euo pipefail
cd "$(dirname "$0")/.."
deb=${1:-$(scripts/package.sh)}
[ -f "$deb" ] || { echo "check-package: no package at $deb" >&2; exit 1; }

status=0
fail() { echo "check-package: $*" >&2; status=1; }

# dpkg-deb -c: mode, owner, size, date, time, path ("./usr/bin/QuorvixUpdater").
listing=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | sed 's|^\./||' | LC_ALL=C sort)
expected=$(LC_ALL=C sort <<'LIST'
usr/bin/QuorvixUpdater
usr/bin/QuorvixUpdaterChecker
usr/share/doc/quorvix-updater/README.md
usr/share/doc/quorvix-updater/docs/checker.png
usr/share/doc/quorvix-updater/docs/updater.png
LIST
)
if [ "$files" != "$expected" ]; then
    fail "files differ from the expected list (- expected, + in the package):"
    diff <(echo "$expected") <(echo "$files") | grep '^[<>]' | sed 's/^</  -/; s/^>/  +/' >&2 || true
fi
for program in QuorvixUpdater QuorvixUpdaterChecker; do
    mode=$(awk -v p="./usr/bin/$program" '$6 == p {print $1}' <<<"$listing")
    [ "$mode" = "-rwxr-xr-x" ] || fail "usr/bin/$program has mode '$mode', not -rwxr-xr-x"
done

field() { dpkg-deb -f "$deb" "$1"; }
project_version=$(sed -n 's/^project(QuorvixUpdater VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$(field Package)" = quorvix-updater ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$project_version" ] ||
    fail "Version is '$(field Version)', the project's is '$project_version'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
    fail "Architecture is '$(field Architecture)'"
for name in Maintainer Section Description; do
    [ -n "$(field "$name")" ] || fail "$name is empty"
done
depends=$(field Depends)
# The package names alone, one a line: "libcurl4 (>= 7.16.2), libc6" gives libcurl4 and libc6.
depends_names=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
for library in libc6 libcurl4 libqt6core6 libqt6gui6 libqt6widgets6 libstdc++6; do
    grep -Fxq "$library" <<<"$depends_names" || fail "Depends does not name $library: $depends"
done

# Stripped: neither symbols nor debug information in the programs.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
for program in QuorvixUpdater QuorvixUpdaterChecker; do
    if readelf -S "$unpacked/usr/bin/$program" | grep -Eq '\.(symtab|debug_info)'; then
        fail "usr/bin/$program is not stripped"
    fi
done

if [ $status -eq 0 ]; then
    echo "package OK: $deb"
    echo "  Depends: $depends"
fi
exit $status
