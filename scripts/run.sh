#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests) and starts tavo.
# Without a display it says so, starts tavo under Xvfb and saves a screenshot of it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target tavo

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec ./build/tavo "$@"
fi

shot="$PWD/build/tavo-screenshot.png"
echo "没有图形显示：tavo 在虚拟显示 (Xvfb, 1366x768) 上运行，看不到窗口。"
echo "No display: tavo runs under Xvfb (1366x768); a screenshot of its window goes to $shot"
rm -f "$shot"
# The screenshot is taken once tavo's first window (the login) is on the screen.
xvfb-run -a -s "-screen 0 1366x768x24" bash -c '
    shot=$1; shift
    ./build/tavo "$@" &
    pid=$!
    for _ in $(seq 1 60); do
        if xdotool search --onlyvisible --class tavo >/dev/null 2>&1; then
            sleep 1
            import -window root "$shot" && echo "截图 / screenshot: $shot"
            break
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.5
    done
    wait "$pid"
' tavo "$shot" "$@"
