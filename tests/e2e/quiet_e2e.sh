#!/bin/sh
# A lock runs for hours: nothing of it wakes up while nothing happens (every
# thread of the guardian and the lock counted), also with the dialog open and
# under a compositing window manager. And on a 4K screen at 200 % the
# picture is shown one picture pixel to one pixel of the screen.
# Usage: quiet_e2e.sh PROGRAM XPROBE MKPICTURE
set -u
PROGRAM=$1
XPROBE=$2
MKPICTURE=$3
QUIET=10 # seconds of nothing happening
. "$(dirname "$0")/lib.sh"

# Wake-ups (the times a thread slept and was woken: its voluntary context
# switches; the others are other programs taking the core, which grow with
# the machine's load, not with ours) and CPU ticks of every thread of the
# guardian and the lock.
cost() { # cost GUARDIAN_PID : prints "wake-ups ticks"
    local switches=0 ticks=0 p task
    for p in "$1" $(pgrep -P "$1"); do
        for task in /proc/"$p"/task/*; do
            switches=$((switches + $(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status")))
            set -- $(cut -d')' -f2 "$task/stat")
            ticks=$((ticks + ${12} + ${13}))
        done
    done
    echo "$switches $ticks"
}
quiet_cost() { # quiet_cost NAME GUARDIAN_PID MAX_PER_SECOND MAX_TICKS (100 a second: one core)
    local a b per
    set -- "$1" "$2" "$3" "$4" $(cost "$2")
    sleep "$QUIET"
    b=$(cost "$2")
    per=$(awk -v a="$5" -v b="${b% *}" -v s="$QUIET" 'BEGIN { printf "%.1f", (b - a) / s }')
    echo "     $1: $per wake-ups a second, $((${b#* } - $6)) CPU ticks in $QUIET s"
    expect "$1: at most $3 wake-ups a second ($per)" awk -v p="$per" -v m="$3" 'BEGIN { exit !(p <= m) }'
    expect "$1: at most $4 CPU ticks ($((${b#* } - $6)))" test "$((${b#* } - $6))" -le "$4"
}
road_to_quiet() { # road_to_quiet WM MAX_PER_SECOND_WITH_THE_DIALOG
    WORK=$(mktemp -d)
    E2E_WM=$1 begin_e2e
    trap - EXIT
    printf '[Pass]\nWord=pw\n' >"$INI"
    "$WORK/pomlock" >"$WORK/pomlock.log" 2>&1 &
    GUARDIAN=$!
    PIDS="$PIDS $GUARDIAN"
    wait_until 10 in_force && sleep 1
    quiet_cost "$1, locked" "$GUARDIAN" 1 0
    xdotool mousemove 200 900 click --repeat 2 --delay 80 1
    wait_until 5 dialog_shown && sleep 1
    # A line edit's blinking cursor alone costs about 8 a second (two blinks,
    # each a paint and a round trip); under a compositing manager the same
    # traffic costs more switches, the server answering later. At most 5 %
    # of a core.
    quiet_cost "$1, the dialog open" "$GUARDIAN" "$2" $((QUIET * 5))
    stop_all
    PIDS=""
    rm -rf "$WORK"
}
road_to_quiet openbox 10
road_to_quiet metacity 20

# --- a 4K screen at 200 %: a 3840x2160 picture, its dark quarter top left
WORK=$(mktemp -d)
trap 'stop_all; rm -rf "$WORK"' EXIT
begin_e2e 3840x2160
echo 'Xft.dpi: 192' | xrdb -merge
"$MKPICTURE" "$WORK/4k.png" 3840 2160
printf '[Pass]\nWord=pw\n[Pic]\nBack=%s\n' "$WORK/4k.png" >"$INI"
"$WORK/pomlock" >"$WORK/pomlock.log" 2>&1 &
PIDS="$PIDS $!"
expect "200 %: locked" wait_until 10 in_force
expect "200 %: the picture's top-left pixel at the screen's top-left" wait_until 5 pixel_is 0 0 008080
expect "200 %: ... its dark quarter ends where the picture's does" pixel_is 1919 1079 008080
expect "200 %: ... and the rest is white, not doubled" pixel_is 1920 1080 ffffff
expect "200 %: ... to the bottom right" pixel_is 3839 2159 ffffff
xdotool mousemove 3000 2000 click --repeat 2 --delay 80 1
expect "200 %: the dialog scales with the screen (about 500 pixels wide)" wait_until 5 sh -c \
    "[ \$(xwininfo -id \$(xdotool search --onlyvisible --name 'パスワード' | head -n1) | awk '/Width:/ { print \$2 }') -ge 490 ]"
summary
