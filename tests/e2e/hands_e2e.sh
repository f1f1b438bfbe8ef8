#!/bin/sh
# Only the owner's hands count, and the lock hands nothing out: events other
# clients send, pasting, the selections, guessing through XTEST, the keys
# that break grabs, a guardian whose black window is taken away, and a flood
# of windows (ours next to i3lock's, in the same X server), and the memory
# of either program to another process of the user. Each row prints its
# figure. One part at a time, each on its own Xvfb, so that the parts run
# side by side: sent | guessing | grabs | flood
# Usage: hands_e2e.sh PROGRAM XPROBE PART
set -u
PROGRAM=$1
XPROBE=$2
PART=$3
WORK=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
begin_e2e
export XPROBE_FB="$FRAMEBUFFER" # what the screen shows, moment by moment
printf '[Pass]\nWord=pw\n' >"$INI"

start_lock() {
    "$WORK/pomlock" >>"$WORK/pomlock.log" 2>&1 &
    LOCK_PID=$!
    PIDS="$PIDS $LOCK_PID"
    wait_until 10 in_force
}
lock_window() { visible_window '^Form1$'; }
refusal() { visible_window '^ちがうぽむ$'; }
ask() { xdotool mousemove 200 900 click --repeat 2 --delay 80 1 && wait_until 5 dialog_shown; }
figure() { echo "     $1"; }

sent() {
    # --- events another client sends with XSendEvent (xprobe calls it itself:
    # xdotool's --window types through XTEST into a window that has the focus)
    not_in() { ! panel_shown; }
    start_lock
    "$XPROBE" send-click "$(lock_window)" 200 900 2
    expect "synthetic: a double-click sent to the lock opens nothing" holds_for 1 no_visible_window 'パスワードを入力'
    ask
    "$XPROBE" send-keys "$(dialog_shown)" pw
    "$XPROBE" send-keys "$(dialog_shown)" @Return
    expect "synthetic: the password and Return sent to the dialog get nobody in" holds_for 1 not_in
    xdotool key Escape
    owner_gets_in pw
    "$XPROBE" send-click "$(lock_window)" 944 28 1 # 終了するぽむ
    expect "synthetic: a click sent to 終了するぽむ quits nothing" holds_for 1 sh -c "kill -0 $LOCK_PID"
    stop_lock

    # --- the password box takes typed keys only
    start_lock
    # In the foreground (-quiet), so that these two, and nobody else's, end.
    printf pw | xclip -quiet -selection clipboard >/dev/null 2>&1 &
    CLIPS=$!
    printf pw | xclip -quiet -selection primary >/dev/null 2>&1 &
    CLIPS="$CLIPS $!"
    wait_until 5 sh -c '[ "$(xclip -o -selection primary)" = pw ]'
    for how in ctrl+v shift+Insert middle-click; do
        ask
        case $how in
        middle-click) xdotool click 2 ;;
        *) xdotool key "$how" ;;
        esac
        xdotool key Return
        expect "paste ($how): refused" wait_until 5 refusal
        expect "paste ($how): nobody got in" not_in
        xdotool key Return && wait_until 5 no_visible_window '^ちがうぽむ$'
    done
    kill $CLIPS
    stop_lock

    # --- the clear-text password box hands out nothing, on no selection, and
    # the lock holds none once locked again
    start_lock
    owner_gets_in pw
    xdotool mousemove 212 44 mousedown 1 mousemove 300 44 mouseup 1 # Text1, "pw", selected by hand
    xdotool mousemove 288 44 click 1 key ctrl+a key ctrl+c
    sleep 0.2
    for sel in primary clipboard; do
        got=$(timeout 3 xclip -o -selection $sel 2>/dev/null)
        figure "the owner in: the $sel selection gives '$got'"
        expect "selections: the owner in, $sel hands out no password" test "$got" != pw
    done
    xdotool mousemove 944 56 click 1 # またロックするぽむ
    wait_until 5 pixel_is 600 5 000000
    for sel in primary clipboard; do
        got=$(timeout 3 xclip -o -selection $sel 2>/dev/null)
        figure "locked again: the $sel selection gives '$got'"
        expect "selections: $sel holds no password once locked again" test "$got" != pw
    done
    ask
    xdotool click 2 key Return
    expect "selections: a middle-click into the dialog then gets nobody in" wait_until 5 refusal
    xdotool key Return
    stop_lock

    # --- another process of the user reads nothing of either program: both
    # are undumpable. Run as root, the programs and the reader go without
    # CAP_SYS_PTRACE, as the processes of any other user do.
    AS_USER=""
    [ "$(id -u)" -eq 0 ] && AS_USER="setpriv --bounding-set=-sys_ptrace"
    reads_memory() { $AS_USER sh -c "exec 3<'/proc/$1/mem'" 2>/dev/null; }
    reads_nothing() { ! reads_memory "$1"; }
    $AS_USER "$WORK/pomlock" >>"$WORK/pomlock.log" 2>&1 &
    LOCK_PID=$!
    PIDS="$PIDS $LOCK_PID"
    wait_until 10 in_force
    $AS_USER sleep 60 &
    PEER=$!
    # (Until setpriv has become sleep it still holds what the reader gave up.)
    expect "memory: a process of the user reads another of its own" wait_until 5 reads_memory "$PEER"
    expect "memory: ... not the guardian's" reads_nothing "$LOCK_PID"
    expect "memory: ... nor the lock's" reads_nothing "$(pgrep -P "$LOCK_PID")"
    kill "$PEER"
    stop_lock
}

guessing() {
    # --- guessing through XTEST, as fast as the lock lets one
    start_lock
    tries=0
    end=$(($(date +%s) + 10))
    t0=$(date +%s%N)
    while [ "$(date +%s)" -lt "$end" ]; do
        xdotool mousemove 200 900 click --repeat 2 --delay 20 1 type --delay 5 guess
        xdotool key Return
        wait_until 5 refusal && tries=$((tries + 1)) && xdotool key Return
        wait_until 3 no_visible_window '^ちがうぽむ$'
    done
    rate=$(awk -v n="$tries" -v ns="$(($(date +%s%N) - t0))" 'BEGIN { printf "%.2f", n / (ns / 1e9) }')
    figure "XTEST guessing: $tries tries in 10 s, $rate a second"
    expect "XTEST guessing: at most 0.5 tries a second ($rate)" awk -v r="$rate" 'BEGIN { exit !(r <= 0.5) }'
    expect "XTEST guessing: the owner still gets in" owner_gets_in pw
    stop_lock
}

grabs() {
    # --- the keys that break grabs: XF86ClearGrab kills whoever holds one. A
    # lock killed so, after a wrong password, is no way around the pause after it
    setxkbmap -option grab:break_actions
    lock_pid() { pgrep -n -f "^$WORK/pomlock-screen"; }
    start_lock
    ask
    xdotool type --delay 20 wrong && xdotool key Return
    wrong_at=$(date +%s%N)
    before=$(lock_pid)
    xdotool key ctrl+alt+KP_Multiply
    replaced() { [ "$(lock_pid)" != "$before" ] && in_force; }
    wait_until 10 replaced
    owner_gets_in pw
    waited=$((($(date +%s%N) - wrong_at) / 1000000))
    figure "ClearGrab after a wrong password: the right one got in $waited ms after it"
    expect "ClearGrab after a wrong password: nothing compared within the pause ($waited ms)" \
        test "$waited" -ge 1900
    stop_lock

    start_lock
    "$XPROBE" watch 8000 >"$WORK/watch" &
    WATCHER=$!
    end=$(($(date +%s) + 8))
    while [ "$(date +%s)" -lt "$end" ]; do
        xdotool key ctrl+alt+KP_Multiply
        sleep "0.0$(shuf -i 2-5 -n 1)"
    done
    wait "$WATCHER"
    set -- $(cat "$WORK/watch")
    figure "ClearGrab storm: the desktop in $4 of $2 samples"
    expect "ClearGrab storm: the desktop never shows" test "$4" -eq 0
    expect "ClearGrab storm: locked after it" wait_until 15 in_force
    expect "ClearGrab storm: the owner gets in" owner_gets_in pw
    stop_lock
    setxkbmap -option

    # --- the guardian's black window taken into another client's window, then
    # each new lock killed as it appears
    start_lock
    "$XPROBE" reparent "$(xdotool search --name '^pomlock$' | head -n1)" once >/dev/null &
    JAILER=$!
    "$XPROBE" watch 10000 >"$WORK/watch" &
    WATCHER=$!
    end=$(($(date +%s) + 10))
    while [ "$(date +%s)" -lt "$end" ]; do
        pkill -KILL -f "^$WORK/pomlock-screen" && sleep 0.1
        sleep 0.02
    done
    wait "$WATCHER"
    kill "$JAILER"
    set -- $(cat "$WORK/watch")
    figure "black window taken, locks killed: the desktop in $4 of $2 samples"
    # The moment the black window is taken away shows the desktop, once.
    expect "black window taken, locks killed: the desktop at most a moment ($4 of $2 samples)" test "$4" -le 3
    expect "black window taken, locks killed: locked after it" wait_until 15 in_force
    expect "black window taken, locks killed: the owner gets in" owner_gets_in pw
    stop_lock
}

# --- floods of full-screen windows nobody manages, over ours and over
# i3lock's in the same X server, alternating, samples pooled over three
# rounds (read from the framebuffer, as every sample here is: a sampler
# asking the X server is served only when the server has time, which
# favours whoever keeps it busy). 20 windows raised as fast as
# can be: they stay mapped, and a window that keeps coming back above the
# lock is unmapped, so a sound lock shows them in a few samples at most
# (i3lock in about half). 20 windows mapped on top in turn, each a new one
# to answer: without a compositor every lock that answers what the server
# reports loses that race most of the time, i3lock too, so those figures
# are printed, and the verdict is only that the lock is whole and the owner
# gets in after it.
flood() {
    local kind round
    one_flood() { # one_flood KIND : prints "shown samples"
        "$XPROBE" watch 2000 >"$WORK/watch" &
        local watcher=$!
        "$XPROBE" "$1" 20 2000
        wait "$watcher"
        awk '{ print $4, $2 }' "$WORK/watch"
    }
    share() { awk '{ k += $1; n += $2 } END { printf "%.1f %d %d", 100 * k / n, k, n }' "$1"; }
    for kind in flood flicker; do
        : >"$WORK/ours" && : >"$WORK/theirs"
        for round in 1 2 3; do
            start_lock
            one_flood $kind >>"$WORK/ours"
            if [ $round = 3 ]; then
                expect "$kind: locked after it" wait_until 5 in_force
                expect "$kind: the owner gets in after it" owner_gets_in pw
            fi
            stop_lock
            i3lock -n -c 000000 &
            I3=$!
            wait_until 5 keyboard_taken
            one_flood $kind >>"$WORK/theirs"
            kill "$I3"
            wait_until 5 gone "$I3"
        done
        set -- $(share "$WORK/ours") $(share "$WORK/theirs")
        figure "$kind: the attacker's windows on screen in $1 % of samples over ours ($2 of $3), in $4 % over i3lock ($5 of $6)"
        [ $kind = flood ] && expect "flood: the attacker's windows on screen in at most 10 % of samples over ours ($1 %)" \
            awk -v o="$1" 'BEGIN { exit !(o <= 10) }'
        [ $kind = flicker ] && figure "flicker: a figure, not a verdict: without a compositor no lock that answers the server wins this race"
    done
}

case $PART in
sent | guessing | grabs | flood) "$PART" ;;
*) echo "hands_e2e.sh: no part $PART" && exit 2 ;;
esac
summary
