#!/usr/bin/env bash
# Installs what is missing, builds, and starts tavo. Without a display it runs under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
bash scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1366x768x24" ./build/tavo "$@"
fi
exec ./build/tavo "$@"
