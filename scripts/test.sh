#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
bash scripts/build.sh
if [ -f scripts/start-cups.sh ]; then
    bash scripts/start-cups.sh
fi
ctest --test-dir build --output-on-failure -j2
