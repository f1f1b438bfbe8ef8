#!/bin/sh
# How the lock holds the stored password: the copies of it in the lock's
# memory (UTF-16, as the toolkit holds text; UTF-8, as the settings file
# and key events have it) in each state, and whether another process of the
# user may read either program's memory. On Xvfb 1920x1080 with openbox.
# Usage: bench/password-bench.sh [BUILD]   (BUILD: a build directory; default build/)
# The stored password stands in Text1, a text box that keeps its text and
# the text as drawn: 2 copies there.
set -eu
cd "$(dirname "$0")/.."
BUILD=$(cd "${1:-build}" && pwd)
XPROBE=$(pwd)/build/tests/xprobe
MEMSCAN=$(pwd)/build/bench/memscan
WORK=$(mktemp -d)
. ./tests/e2e/lib.sh
trap 'stop_all; rm -rf "$WORK"' EXIT
set +e
start_x 1920x1080
cp "$BUILD/pomlock" "$BUILD/pomlock-screen" "$WORK/"
SECRET=Zq7pomSecret
white_picture "$WORK/white.bmp" 200 100
printf '[Pass]\nWord=%s\n[Pic]\nBack=%s\n' "$SECRET" "$WORK/white.bmp" >"$WORK/ぽむ.ini"

# As root, the programs and the reader below go without CAP_SYS_PTRACE, as
# the processes of any other user do.
AS_USER=""
[ "$(id -u)" -eq 0 ] && AS_USER="setpriv --bounding-set=-sys_ptrace"
$AS_USER "$WORK/pomlock" >"$WORK/pomlock.log" 2>&1 &
GUARDIAN=$!
PIDS="$PIDS $GUARDIAN"
wait_until 10 in_force && sleep 0.5
LOCK=$(pgrep -P "$GUARDIAN")
copies() { # copies STATE
    printf '%-46s %s\n' "$1" "$("$MEMSCAN" "$LOCK" "$SECRET")"
}
echo "copies of the stored password in the lock's memory"
copies "locked, nothing typed"
owner_gets_in "$SECRET"
copies "the owner in (the right one typed)"
xdotool mousemove 944 56 click 1 # lock again
wait_until 5 pixel_is 600 5 000000 && sleep 0.5
copies "locked again"
xdotool mousemove 200 900 click --repeat 2 --delay 80 1
wait_until 5 dialog_shown
xdotool type --delay 20 wrong && xdotool key Return
wait_until 5 visible_window '^ちがうぽむ$' && xdotool key Return
sleep 0.5
copies "after a wrong one"

echo
echo "another process of the user (without CAP_SYS_PTRACE) reading /proc/PID/mem"
for p in "$GUARDIAN" "$LOCK"; do
    if $AS_USER sh -c "exec 3<'/proc/$p/mem'" 2>/dev/null; then
        echo "$(cat "/proc/$p/comm"): readable"
    else
        echo "$(cat "/proc/$p/comm"): refused"
    fi
done
