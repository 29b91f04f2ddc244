#!/usr/bin/env bash
# Takes the pictures of the shop's manual (docs/manual/*.png) from the real program, offscreen,
# at 1024 x 768. Run after a build: bash scripts/manual-shots.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
cmake --build "$build" --target tavo_manual_shots tavo_database
QT_QPA_PLATFORM=offscreen QT_QPA_OFFSCREEN_NO_GLX=1 \
    "$build/tavo_manual_shots" "$build/devov-delivered.uvu" "$here/docs/manual"
ls -l "$here"/docs/manual/*.png
