#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests) and starts tavo.
#
# Without a display tavo runs under a virtual one (Xvfb): the script saves a screenshot of
# its first window, names the file, ends tavo and returns. With --keep-running it leaves
# tavo (and Xvfb) running instead and says how to stop them.
set -euo pipefail
cd "$(dirname "$0")/.."

keep=0
if [ "${1:-}" = "--keep-running" ]; then
    keep=1
    shift
fi

bash scripts/setup-debian.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target tavo

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec ./build/tavo "$@"
fi

shot="$PWD/build/tavo-screenshot.png"
rm -f "$shot"
echo "没有图形显示：tavo 在虚拟显示 (Xvfb, 1366x768) 上运行，看不到窗口。"
echo "No display: tavo runs under Xvfb (1366x768), where its window cannot be seen."

# Xvfb picks a free display and writes its number once it is ready.
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r number <"$fifo"
rm -f "$fifo"
export DISPLAY=":$number"
export QT_QPA_PLATFORM=xcb

if [ "$keep" = 1 ]; then
    setsid ./build/tavo "$@" >/dev/null 2>&1 &
else
    ./build/tavo "$@" &
fi
tavo=$!

stop() {
    # tavo ends on SIGTERM as when its window is closed (exit copy, lock released).
    kill -TERM "$tavo" 2>/dev/null || true
    wait "$tavo" 2>/dev/null || true
    kill -TERM "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
}

# The screenshot is taken once tavo's first window (first run or login) is on the screen.
shown=0
for _ in $(seq 1 120); do
    if xdotool search --onlyvisible --class tavo >/dev/null 2>&1; then
        shown=1
        break
    fi
    kill -0 "$tavo" 2>/dev/null || break
    sleep 0.5
done
if [ "$shown" = 1 ]; then
    sleep 1
    import -window root "$shot"
    echo "截图已保存 / screenshot saved: $shot"
else
    echo "tavo 没有打开窗口 / tavo showed no window" >&2
fi

if [ "$keep" = 1 ] && kill -0 "$tavo" 2>/dev/null; then
    echo "tavo 仍在运行（进程 $tavo，显示 $DISPLAY，Xvfb 进程 $xvfb）。停止：kill $tavo $xvfb"
    echo "tavo keeps running (pid $tavo on $DISPLAY, Xvfb pid $xvfb). Stop it with: kill $tavo $xvfb"
    exit 0
fi
if kill -0 "$tavo" 2>/dev/null; then
    stop
    echo "tavo 已结束 / tavo ended."
    [ "$shown" = 1 ] && exit 0
    exit 1
fi
# tavo ended by itself (a refusal shows a message first: see the screenshot).
wait "$tavo" && code=0 || code=$?
kill -TERM "$xvfb" 2>/dev/null || true
wait "$xvfb" 2>/dev/null || true
echo "tavo 已结束，退出码 $code / tavo ended with exit code $code."
[ "$shown" = 1 ] && exit 0
exit "$code"
