#!/bin/sh
# Our frame as the X server shows it, at 100 % and at 200 % (Xft.dpi 192 on
# a 3840x2160 screen), read pixel by pixel: the password dialog, a message
# box and the file dialog each centred on the primary monitor to the pixel,
# frame included; the frame's 3-D lines each on whole pixels; the caption on
# one line and whole, with no icon before it; a close box and nothing else.
# Dragging keeps the title bar on a monitor; the dialog left on a monitor
# that is unplugged comes back, shown or hidden.
# Usage: titlebar_e2e.sh PROGRAM XPROBE
set -u
PROGRAM=$1
XPROBE=$2
. "$(dirname "$0")/lib.sh"

geometry() { # geometry WINDOW : sets X Y W H
    [ -n "$1" ] || return 1 # (xwininfo would ask for a click)
    eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/ { print "X=" $NF }
        /Absolute upper-left Y/ { print "Y=" $NF } /Width:/ { print "W=" $NF } /Height:/ { print "H=" $NF }')"
}
centred() { # centred WINDOW : its centre is the primary monitor's, to the pixel
    geometry "$1" && [ $((2 * X + W)) -eq "$SW" ] && [ $((2 * Y + H)) -eq "$SH" ]
}
# Each colour for one line ($S pixels), from X Y on in steps of DX DY.
lines_are() { # lines_are X Y DX DY COLOUR...
    local x=$1 y=$2 dx=$3 dy=$4 c i
    shift 4
    for c in "$@"; do
        i=0
        while [ "$i" -lt "$S" ]; do
            pixel_is "$x" "$y" "$c" || return 1
            x=$((x + dx)) y=$((y + dy)) i=$((i + 1))
        done
    done
}
# Raised: light grey and white at the top and left, black and grey at the
# bottom and right, then a line of the face.
frame_whole() { # frame_whole WINDOW
    geometry "$1"
    local mx=$((X + W / 2)) my=$((Y + H / 2))
    lines_are "$mx" "$Y" 0 1 dfdfdf ffffff c0c0c0 &&
        lines_are "$X" "$my" 1 0 dfdfdf ffffff c0c0c0 &&
        lines_are "$mx" $((Y + H - 1)) 0 -1 000000 808080 c0c0c0 &&
        lines_are $((X + W - 1)) "$my" -1 0 000000 808080 c0c0c0
}
bar() { # bar WINDOW : sets BX BY BW BH (the title bar) and CX (where the close box starts)
    geometry "$1"
    BX=$((X + 3 * S)) BY=$((Y + 3 * S)) BW=$((W - 6 * S)) BH=$((18 * S))
    CX=$((BX + BW - 18 * S))
}
# The white of the caption: no taller than one line of it, starting where an
# icon would have stood, and ending before the close box with room to spare.
caption_whole() { # caption_whole WINDOW
    bar "$1"
    set -- $("$XPROBE" extent "$BX" "$BY" $((CX - BX)) "$BH" ffffff) && [ $# -eq 4 ] &&
        [ $(($4 - $2 + 1)) -le $((14 * S)) ] && [ $(($1 - BX)) -lt $((20 * S)) ] &&
        [ "$3" -lt $((CX - 3 * S)) ]
}
# The only face in the title bar is the close box's, 16x14 at its right end
# within its two 3-D lines: no other button, no icon.
close_box_only() { # close_box_only WINDOW
    bar "$1"
    [ "$("$XPROBE" extent "$BX" "$BY" "$BW" "$BH" c0c0c0)" = \
        "$((CX + 2 * S)) $((BY + 4 * S)) $((CX + 14 * S - 1)) $((BY + 14 * S - 1))" ]
}
drawn() { # drawn NAME WINDOW : the checks every window of ours passes
    expect "$P %, $1: centred on the primary monitor, frame included" wait_until 3 centred "$2"
    expect "$P %, $1: its frame's lines on whole pixels" wait_until 3 frame_whole "$2"
    expect "$P %, $1: the caption on one line, whole, with no icon" caption_whole "$2"
    expect "$P %, $1: a close box and no other" close_box_only "$2"
}
drag() { # drag WINDOW TO_X TO_Y : by its title bar
    bar "$1"
    xdotool mousemove $((BX + 40 * S)) $((BY + 8 * S)) mousedown 1 \
        mousemove $((BX + 40 * S + 7)) $((BY + 8 * S + 5)) mousemove "$2" "$3" mouseup 1
}
# Its title bar on the screen from top to bottom, 40 pixels of it across.
bar_on_screen() { # bar_on_screen WINDOW
    bar "$1"
    [ "$BY" -ge 0 ] && [ $((BY + BH)) -le "$SH" ] &&
        [ $((BX + BW)) -ge $((40 * S)) ] && [ "$BX" -le $((SW - 40 * S)) ]
}
moved() { # moved WINDOW X Y : no longer there
    geometry "$1" && { [ "$X" -ne "$2" ] || [ "$Y" -ne "$3" ]; }
}

scale() { # scale PERCENT
    P=$1 S=$(($1 / 100)) SW=$((1920 * $1 / 100)) SH=$((1080 * $1 / 100))
    WORK=$(mktemp -d)
    begin_e2e "${SW}x$SH"
    trap - EXIT
    [ "$S" -eq 1 ] || echo "Xft.dpi: $((96 * S))" | xrdb -merge
    printf '[Pass]\nWord=pw\n' >"$INI"
    "$WORK/pomlock" >"$WORK/pomlock.log" 2>&1 &
    PIDS="$PIDS $!"
    wait_until 10 in_force
    ask_dialog $((200 * S)) $((900 * S))
    DIALOG=$(dialog_shown)
    drawn "the password dialog" "$DIALOG"

    geometry "$DIALOG"
    set -- "$X" "$Y"
    drag "$DIALOG" $((SW - 1)) $((SH - 1))
    expect "$P %: dragged past the bottom right corner" wait_until 3 moved "$DIALOG" "$1" "$2"
    expect "$P %: ... its title bar stays on the screen" bar_on_screen "$DIALOG"
    drag "$DIALOG" 0 0
    expect "$P %: dragged past the top left corner, too" wait_until 3 bar_on_screen "$DIALOG"
    xdotool key Escape

    xdotool mousemove $((200 * S)) $((900 * S)) click --repeat 2 --delay 80 1
    wait_until 5 dialog_shown && xdotool type --delay 20 wrong && xdotool key Return
    refusal() { visible_window '^ちがうぽむ$'; }
    wait_until 5 refusal
    drawn "a message box" "$(refusal)"
    xdotool key Return
    wait_until 5 no_visible_window '^ちがうぽむ$'

    owner_gets_in pw
    xdotool mousemove $((624 * S)) $((44 * S)) click 1 # 変更するぽむ
    files() { visible_window '^open backpicture$'; }
    wait_until 5 files
    drawn "the file dialog" "$(files)"
    xdotool key Escape
    stop_all
    PIDS=""
    rm -rf "$WORK"
}
scale 100
scale 200

# Two monitors side by side; the second one is unplugged with the dialog on it.
P=100 S=1 SW=1920 SH=1080
WORK=$(mktemp -d)
trap 'stop_all; rm -rf "$WORK"' EXIT
begin_e2e 3200x1080 1920x1080+0+0 1280x1024+1920+0
printf '[Pass]\nWord=pw\n' >"$INI"
"$WORK/pomlock" >"$WORK/pomlock.log" 2>&1 &
PIDS="$PIDS $!"
wait_until 10 in_force
ask_dialog
DIALOG=$(dialog_shown)
on_second() { geometry "$DIALOG" && [ "$X" -ge 1920 ]; }
drag "$DIALOG" 2600 500
expect "the dialog dragged onto the second monitor" wait_until 3 on_second
xrandr --delmonitor monitor1
expect "... which is unplugged: the dialog comes back to the primary one's centre" \
    wait_until 5 centred "$DIALOG"
xrandr --setmonitor monitor1 1280/320x1024/256+1920+0 none
drag "$DIALOG" 2600 500
wait_until 3 on_second
xdotool key Escape
wait_until 3 no_visible_window 'パスワードを入力'
xrandr --delmonitor monitor1
xdotool mousemove 200 900 click --repeat 2 --delay 80 1
expect "unplugged while the dialog was hidden: it shows again" wait_until 5 dialog_shown
expect "... at the primary one's centre" wait_until 3 centred "$DIALOG"
summary
