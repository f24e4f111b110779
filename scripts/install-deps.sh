#!/usr/bin/env bash
# Installs every Debian package that building, testing, the demonstration and the
# benchmarks need. Idempotent and quiet when everything is already there.
set -euo pipefail

packages=(
  # toolchain; dpkg-dev for the package's dependencies (dpkg-shlibdeps)
  cmake g++ ninja-build pkg-config clang-format git dpkg-dev
  # libraries
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  libcurl4-openssl-dev libssl-dev zlib1g-dev libdeflate-dev nlohmann-json3-dev
  libsodium-dev
  # tests: GoogleTest, a real HTTP(S) server, certificates, a display for screenshots
  libgtest-dev libgmock-dev libcpp-httplib-dev openssl xvfb xauth x11-apps imagemagick minisign
  fonts-dejavu-core fonts-noto-cjk
  # benchmarks and their reference tools
  libbenchmark-dev curl rhash nginx-light
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
