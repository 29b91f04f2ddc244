#!/usr/bin/env bash
# Installs what is missing, builds the programs as the package ships them (they read
# /etc/tavo/books.conf) in build-package/, and makes the Debian package
# build-package/package/tavo_<version>_amd64.deb; lintian checks it (an error fails).
# Install it with: apt install ./build-package/package/tavo_*_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO_PACKAGE_BUILD=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-package
rm -rf build-package/package
cpack --config build-package/CPackConfig.cmake -B build-package/package
deb=$(ls build-package/package/tavo_*_amd64.deb)
lintian --fail-on error "$deb"
echo "package: $deb"
