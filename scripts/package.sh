#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package
# build/package/tavo_<version>_amd64.deb; lintian checks it (an error fails).
# Install it with: apt install ./build/package/tavo_*_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
bash scripts/build.sh
rm -rf build/package
cpack --config build/CPackConfig.cmake -B build/package
deb=$(ls build/package/tavo_*_amd64.deb)
lintian --fail-on error "$deb"
echo "package: $deb"
