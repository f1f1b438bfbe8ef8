#!/bin/sh
# One lock per display: the program started again while it runs (an idle
# watcher firing over a lock started from a key, a key pressed twice) hands
# over to the running lock and ends; the owner is never locked out, also as a
# user other than root. Also the suspend delay an idle watcher hands over
# (XSS_SLEEP_LOCK_FD).
# Usage: claim_e2e.sh PROGRAM XPROBE
set -u
PROGRAM=$1
XPROBE=$2
WORK=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
begin_e2e
export XPROBE_FB="$FRAMEBUFFER" # what the screen shows, moment by moment
printf '[Pass]\nWord=pw\n' >"$INI"

start() { # start NAME : the program in the background, its status in $WORK/NAME.status
    ( "$WORK/pomlock" >"$WORK/$1.log" 2>&1; echo "$?" >"$WORK/$1.status" ) &
    PIDS="$PIDS $!"
}
status_of() { cat "$WORK/$1.status" 2>/dev/null; }
ended() { test -e "$WORK/$1.status"; }
lock_windows() { xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | wc -l; }
processes() { pgrep -f "^$WORK/pomlock" | wc -l; }
# One lock on screen, the dialog shows, the password gets in; quit ends
# every process of every start and frees the keyboard.
one_working_lock() { # one_working_lock CASE
    expect "$1: one lock window" test "$(lock_windows)" -eq 1
    expect "$1: the dialog on screen, the password gets in" owner_gets_in pw
    expect "$1: ... and the panel shows" shows "$(visible_window '^Form1$')"
    xdotool mousemove 944 28 click 1 # quit
    expect "$1: quit ends every process" wait_until 5 sh -c "[ \$(pgrep -f '^$WORK/pomlock' | wc -l) -eq 0 ]"
    expect "$1: the keyboard is free" wait_until 3 keyboard_free
}
second_start_handed_over() { # second_start_handed_over CASE NAME
    expect "$1: the second start ends" wait_until 5 ended "$2"
    expect "$1: ... with status 2 ($(status_of "$2"))" test "$(status_of "$2")" = 2
    expect "$1: ... saying so in one line" test "$(wc -l <"$WORK/$2.log")" -eq 1
    echo "     $1: $(cat "$WORK/$2.log")"
}

# --- a second start 0.3 s after the first
start first
sleep 0.3
start second
second_start_handed_over "0.3 s apart" second
expect "0.3 s apart: locked" wait_until 10 in_force
one_working_lock "0.3 s apart"

# --- the owner is in and walks away; the idle watcher starts it again
start first
wait_until 10 in_force
owner_gets_in pw
asked=$(date +%s%N)
start second
expect "owner in: the screen locks again" wait_until 2 pixel_is 600 5 000000
locked_ms=$((($(date +%s%N) - asked) / 1000000))
expect "owner in: ... within 1 s ($locked_ms ms)" test "$locked_ms" -le 1000
expect "owner in: ... and held" wait_until 2 in_force
second_start_handed_over "owner in" second
one_working_lock "owner in"

# --- the same with the file dialog open over the panel: it closes, then the lock
start first
wait_until 10 in_force
owner_gets_in pw
xdotool mousemove 624 44 click 1 # 変更するぽむ
wait_until 5 visible_window '^open backpicture$'
start second
expect "file dialog open: it closes" wait_until 2 no_visible_window '^open backpicture$'
expect "file dialog open: the screen locks again" wait_until 2 pixel_is 600 5 000000
expect "file dialog open: ... and held" wait_until 2 in_force
second_start_handed_over "file dialog open" second
one_working_lock "file dialog open"

# --- a second start handed the suspend delay while locked: released at once
start first
wait_until 10 in_force
set -- $("$XPROBE" sleeplock "$WORK/pomlock")
expect "delay of a second start: released within 100 ms ($2 ms)" \
    awk -v ms="$2" 'BEGIN { exit !(ms <= 100) }'
expect "delay of a second start: that start ends" wait_until 5 gone "$8"
one_working_lock "suspend delay"

# --- two starts at the same instant
start one
start two
expect "same instant: one of the two ends, handed over" wait_until 5 sh -c \
    "[ \"\$(cat '$WORK/one.status' '$WORK/two.status' 2>/dev/null)\" = 2 ]"
expect "same instant: locked" wait_until 10 in_force
one_working_lock "same instant"

# --- a claim never outlives its lock: killed outright, a new start locks
start first
wait_until 10 in_force
pkill -KILL -f "^$WORK/pomlock"
wait_until 5 sh -c "[ \$(pgrep -f '^$WORK/pomlock' | wc -l) -eq 0 ]"
start again
expect "after a lock killed outright: a new start locks" wait_until 10 in_force
one_working_lock "after a kill"

# --- the claim is not anyone's to take: a client that owns it before the
# start (silent, or answering as a running lock would) does not stop the
# lock, one that takes it from a running lock loses it at once, and lock
# requests from anyone but a second start of ours are not heard
covered_and_held() { pixel_is 960 540 000000 && keyboard_taken; }
for squatter in silent answer; do
    "$XPROBE" squat _POMLOCK_S0 $squatter >"$WORK/squat.log" &
    SQUAT=$!
    PIDS="$PIDS $SQUAT"
    wait_until 5 grep -q owner "$WORK/squat.log"
    start first
    expect "claim squatted ($squatter): covered and held within 0.5 s" wait_until 0.5 covered_and_held
    expect "... the claim taken from the squatter" wait_until 2 grep -q lost "$WORK/squat.log"
    expect "... locked" wait_until 10 in_force
    kill "$SQUAT"
    one_working_lock "claim squatted ($squatter)"
done
start first
wait_until 10 in_force
expect "claim taken from a running lock: taken back" \
    sh -c "[ \"\$('$XPROBE' take _POMLOCK_S0)\" = lost ]"
owner_gets_in pw
answered=$("$XPROBE" ask _POMLOCK_S0 1000)
expect "1000 lock requests from another client: none answered ($answered)" test "$answered" = 0
expect "... the owner stays in" holds_for 1 panel_shown
start second
expect "... a second start of ours still locks" wait_until 2 pixel_is 600 5 000000
second_start_handed_over "after foreign requests" second
one_working_lock "after foreign requests"

# --- the running lock's answer cannot be forged: with the running guardian
# stopped, another client answering in its stead does not make a second
# start believe the screen is locked
start first
wait_until 10 in_force
running=$(pgrep -f "^$WORK/pomlock\$")
kill -STOP "$running"
"$XPROBE" forge 4000 &
PIDS="$PIDS $!"
"$WORK/pomlock" >"$WORK/forged.log" 2>&1
status=$?
kill -CONT "$running"
expect "an answer forged by another client: not believed (status $status, not 2)" test "$status" -eq 1
one_working_lock "after a forged answer"

# --- a user other than root, as whom the tests, run as root, start it here:
# our programs are undumpable, which hides their program files from that
# user, and a second start still knows the running lock for ours
if [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$WORK"
    as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/tmp "$@"; }
    ( as_nobody "$WORK/pomlock" >"$WORK/user1.log" 2>&1; echo "$?" >"$WORK/user1.status" ) &
    PIDS="$PIDS $!"
    wait_until 10 in_force
    ( as_nobody "$WORK/pomlock" >"$WORK/user2.log" 2>&1; echo "$?" >"$WORK/user2.status" ) &
    PIDS="$PIDS $!"
    second_start_handed_over "another user" user2
    one_working_lock "another user"
fi

# --- the first start hands over the suspend delay once covered and grabbed
set -- $("$XPROBE" sleeplock "$WORK/pomlock")
echo "     first start: delay released $2 ms after exec"
expect "first start: delay released once the screen is covered" test "$4" = yes
expect "first start: ... and the keyboard held" test "$6" = yes
wait_until 10 in_force
one_working_lock "first start"

summary
