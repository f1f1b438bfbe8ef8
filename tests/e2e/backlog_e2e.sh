#!/bin/sh
# Whatever another client piles up for us, or however it stops one of our
# two programs, the grabs and the screen hold. It floods the guardian with
# requests that each cost it a question to the X server, then cuts the
# lock's connection and unmaps the black window: the guardian must still
# hear the lock end, take the grabs back and put its cover right, however
# much waits unread. It floods the lock with messages, or stops it, and
# breaks the grabs (XF86Ungrab): the keyboard must not come free.
# Usage: backlog_e2e.sh PROGRAM XPROBE
set -u
PROGRAM=$1
XPROBE=$2
WORK=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
begin_e2e
export XPROBE_FB="$FRAMEBUFFER" # what the screen shows, moment by moment
printf '[Pass]\nWord=pw\n' >"$INI"
"$WORK/pomlock" >"$WORK/pomlock.log" 2>&1 &
PIDS="$PIDS $!"
expect "locked" wait_until 10 in_force

# About two seconds of lock requests, each naming the probe's own window.
"$XPROBE" ask _POMLOCK_S0 3000000 >/dev/null 2>&1 &
FLOOD=$!
PIDS="$PIDS $FLOOD"
sleep 0.5
xdotool windowkill "$(visible_window '^Form1$')"
xdotool search --name '^pomlock$' | while read -r w; do xdotool windowunmap "$w"; done
set -- $("$XPROBE" watch 1000)
echo "     flooded, lock cut, cover unmapped: the desktop in $4 of $2 samples, the keyboard free in $6"
# Both our windows gone at once: the desktop shows until the guardian has
# its window back, a moment (the build before showed it in every sample).
expect "flooded: covered again at once ($4 of $2 samples show the desktop)" test "$4" -le 10
expect "flooded: the keyboard is taken back at once ($6 of $2 samples free)" test "$6" -le 2
kill "$FLOOD" 2>/dev/null
expect "flooded: locked again" wait_until 10 in_force
expect "flooded: the owner gets in" owner_gets_in pw

# The grabs broken while the lock is busy with a flood of messages, or
# stopped: the guardian holds them until the lock takes them over again.
setxkbmap -option grab:break_actions
lock_pid() { pgrep -n -f "^$WORK/pomlock-screen"; }
for how in flooded stopped; do
    case $how in
    flooded) "$XPROBE" junk "$(visible_window '^Form1$')" 2000000 & JUNK=$! ;;
    stopped) kill -STOP "$(lock_pid)" ;;
    esac
    sleep 0.3
    xdotool key ctrl+alt+KP_Divide # XF86Ungrab
    set -- $("$XPROBE" watch 500)
    expect "lock $how, grabs broken: the keyboard and pointer held ($6, $8 of $2 samples free)" \
        test "$6" -le 2 -a "$8" -le 2
    case $how in
    flooded) kill "$JUNK" 2>/dev/null ;;
    stopped) kill -CONT "$(lock_pid)" ;;
    esac
    expect "lock $how: the owner gets in after it" owner_gets_in pw
    xdotool mousemove 944 56 click 1 && wait_until 5 pixel_is 600 5 000000 # またロックするぽむ
done
setxkbmap -option
summary
