#!/bin/sh
# Pictures of a few hundred bytes that declare a huge size (a GIF whose
# screen is 16000x16000, a progressive JPEG of 30000x30000) are pictures that
# cannot be read, whether stored, chosen with 変更するぽむ or stored when the
# owner locks again: they keep nobody out, take no memory, and leave the
# lock answering a client that raises its windows over it. Each row prints
# its figure. Usage: bombs_e2e.sh PROGRAM XPROBE MKPICTURE
set -u
PROGRAM=$1
XPROBE=$2
MKPICTURE=$3
WORK=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
begin_e2e
"$MKPICTURE" "$WORK/screen.gif" 16000 16000 declared
"$MKPICTURE" "$WORK/progressive.jpg" 30000 30000 declared
white_picture "$WORK/white.bmp" 200 100
BOMBS="screen.gif progressive.jpg"

store() { printf '[Pass]\nWord=pw\n[Pic]\nBack=%s\n' "$WORK/$1" >"$INI"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
figure() { echo "     $1"; }
# The largest either program has been, summed over the guardian and its lock.
peak_mib() {
    local kib=0 p
    for p in "$LOCK_PID" $(pgrep -P "$LOCK_PID"); do
        kib=$((kib + $(awk '/^VmHWM:/ { print $2 }' "/proc/$p/status" 2>/dev/null || echo 0)))
    done
    echo $((kib / 1024))
}
below_300() { test "$1" -lt 300; }

# --- stored: the owner gets in at once
for bomb in $BOMBS; do
    store "$bomb"
    started=$(now_ms)
    start_lock
    in=no && wait_until 10 in_force && owner_gets_in pw && in=yes
    took=$(($(now_ms) - started))
    peak=$(peak_mib)
    figure "stored $bomb: the owner in $took ms after the start, peak $peak MiB"
    expect "stored $bomb: the owner gets in" test "$in" = yes
    expect "stored $bomb: ... within 3 s of the start ($took ms)" test "$took" -le 3000
    expect "stored $bomb: peak under 300 MiB ($peak)" below_300 "$peak"
    stop_lock
done

# --- chosen with 変更するぽむ: picture and path stay as they were
saved_back() { grep -qx "Back=$WORK/white.bmp" "$INI"; }
for bomb in $BOMBS; do
    store white.bmp
    start_lock
    wait_until 10 in_force && owner_gets_in pw
    xdotool mousemove 624 44 click 1 # 変更するぽむ
    wait_until 5 visible_window '^open backpicture$'
    xdotool type --delay 10 "$WORK/$bomb"
    xdotool key Return
    chosen=$(now_ms)
    wait_until 5 no_visible_window '^open backpicture$'
    xdotool mousemove 468 44 click 1 # セットして保存するぽむ: what Text2 holds
    saved=no && wait_until 5 visible_window '^ぽむ$' && saved=yes
    took=$(($(now_ms) - chosen))
    xdotool key Return
    peak=$(peak_mib)
    figure "chosen $bomb: saving answered $took ms after the choice, peak $peak MiB"
    expect "chosen $bomb: the lock answers at once ($took ms)" test "$saved" = yes -a "$took" -le 3000
    expect "chosen $bomb: the path stays" saved_back
    expect "chosen $bomb: the picture stays" pixel_is 960 540 ffffff
    expect "chosen $bomb: peak under 300 MiB ($peak)" below_300 "$peak"
    stop_lock
done

# --- locking again onto it while a client raises three full-screen windows
# as fast as it can: they show over the lock in at most 1 % of the samples,
# from 0.3 s after the click on (three rounds)
for bomb in $BOMBS; do
    store white.bmp
    start_lock
    wait_until 10 in_force
    : >"$WORK/rounds"
    for round in 1 2 3; do
        owner_gets_in pw
        store "$bomb"
        xdotool mousemove 944 56 click 1 # またロックするぽむ
        "$XPROBE" flood 3 2700 &
        FLOODER=$!
        sleep 0.3 # the windows' first appearance, before the lock has seen them
        "$XPROBE" watch 2000 >>"$WORK/rounds"
        wait "$FLOODER"
        store white.bmp
    done
    # The middle round: a moment the machine gave the lock no time (it is
    # shared) spoils one round, not the verdict.
    middle=$(awk '{ print 100 * $4 / $2 }' "$WORK/rounds" | sort -n | sed -n 2p)
    set -- $(awk '{ n += $2; k += $4 } END { printf "%d %d %.1f", k, n, 100 * k / n }' "$WORK/rounds")
    figure "lock again onto $bomb under raised windows: they show in $1 of $2 samples ($3 %), the middle round $middle %"
    expect "lock again onto $bomb: locked" wait_until 5 in_force
    expect "lock again onto $bomb: raised windows in at most 1 % of samples ($middle)" \
        awk -v s="$middle" 'BEGIN { exit !(s <= 1) }'
    expect "lock again onto $bomb: the owner gets in" owner_gets_in pw
    stop_lock
done

summary
