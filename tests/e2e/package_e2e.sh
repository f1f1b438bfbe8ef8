#!/bin/sh
# The Debian package, installed for everyone: unpacked into a scratch root, the
# guardian finds the lock in libexec, and two users who may not write beside
# the program each keep a settings file of their own.
# Usage: package_e2e.sh PACKAGE_DIR BUILT_LOCK XPROBE
# Skips (77) when there is no package newer than the build (scripts/test makes
# one with scripts/package before it runs the tests), and without root, which
# it needs to act as two users.
set -u
if [ "$(id -u)" -ne 0 ]; then
    echo "acting as two users needs root"
    exit 77
fi
DEB=$(ls -t "$1"/pomlock_*.deb 2>/dev/null | head -n1)
if [ -z "$DEB" ] || [ "$2" -nt "$DEB" ]; then
    echo "no package newer than the build in $1: run scripts/package"
    exit 77
fi
XPROBE=$3
WORK=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
trap 'stop_all; rm -rf "$WORK"' EXIT
chmod 755 "$WORK" # the users below reach the program through it

ROOT="$WORK/root"
expect "unpacks" dpkg-deb -x "$DEB" "$ROOT"
expect "the guardian in /usr/bin, the lock in /usr/libexec/pomlock only" test -x "$ROOT/usr/bin/pomlock" \
    -a -x "$ROOT/usr/libexec/pomlock/pomlock-screen" -a ! -e "$ROOT/usr/bin/pomlock-screen"
expect "the manual page and the icon" test -s "$ROOT/usr/share/man/man1/pomlock.1.gz" \
    -a -s "$ROOT/usr/share/icons/hicolor/32x32/apps/pomlock.png"
# An administrator's file beside the lock, for everyone who has none yet.
ADMIN_INI="$ROOT/usr/libexec/pomlock/ぽむ.ini"
printf '[Pass]\nWord=admin\n' >"$ADMIN_INI"
start_x 1920x1080

# The panel's controls, in pixels.
TEXT1="288 44"
SAVE="468 44"
LOCK_AGAIN="944 56"
QUIT="944 28"

# Two users with no entry in the password database, each with a home and a
# runtime directory of their own, as a session gives them.
ONE=64001
TWO=64002
for u in $ONE $TWO; do
    mkdir -p "$WORK/home$u/run" && chmod 700 "$WORK/home$u/run" && chown -R "$u:$u" "$WORK/home$u"
done
as_user() { # as_user UID [XDG_CONFIG_HOME] -- COMMAND... : with that user's ids and home
    local u=$1 config=$2
    shift 3
    setpriv --reuid="$u" --regid="$u" --clear-groups env -u XDG_CONFIG_HOME \
        HOME="$WORK/home$u" XDG_RUNTIME_DIR="$WORK/home$u/run" ${config:+XDG_CONFIG_HOME="$config"} "$@"
}
start_as() { # start_as UID [XDG_CONFIG_HOME]: the installed program, locked
    as_user "$1" "${2:-}" -- "$ROOT/usr/bin/pomlock" >>"$WORK/pomlock.log" 2>&1 &
    LOCK_PID=$!
    PIDS="$PIDS $LOCK_PID"
    wait_until 10 in_force
}
save_password() { # save_password PASSWORD: typed into the panel and saved
    xdotool mousemove $TEXT1 click 1 key ctrl+a type --delay 20 "$1"
    xdotool mousemove $SAVE click 1
    wait_until 5 visible_window '^ぽむ$' && xdotool key Return && wait_until 5 no_visible_window '^ぽむ$'
}
lock_again() {
    xdotool mousemove $LOCK_AGAIN click 1
    wait_until 5 pixel_is 600 5 000000
}
quits() {
    xdotool mousemove $QUIT click 1
    wait_until 5 gone "$LOCK_PID" && wait "$LOCK_PID"
}
private() { # private FILE UID: mode 0600 in a directory of mode 0700, both the user's
    [ "$(stat -c '%a %u' "$1")" = "600 $2" ] && [ "$(stat -c '%a %u' "$(dirname "$1")")" = "700 $2" ]
}

OWN_ONE="$WORK/home$ONE/.config/pomlock/ぽむ.ini"
expect "one: the installed program locks" start_as $ONE
expect "one: with no file of their own, the administrator's password lets them in" owner_gets_in admin
expect "one: saves a password" save_password one
expect "one: ... into ~/.config/pomlock/ぽむ.ini" grep -qx 'Word=one' "$OWN_ONE"
expect "one: ... mode 0600 in a directory of mode 0700" private "$OWN_ONE" $ONE
expect "one: ... ~/.config made for them only as well" sh -c "[ \$(stat -c %a '$WORK/home$ONE/.config') = 700 ]"
expect "the administrator's file is left as it was" grep -qx 'Word=admin' "$ADMIN_INI"
expect "one: locks again" lock_again
expect "one: their own password lets them in" owner_gets_in one
expect "one: quits with status 0" quits

OWN_TWO="$WORK/home$TWO/config/pomlock/ぽむ.ini"
expect "two: the installed program locks" start_as $TWO "$WORK/home$TWO/config"
expect "two: one's password is not theirs, the administrator's is" owner_gets_in admin
expect "two: saves a password" save_password two
expect "two: ... into \$XDG_CONFIG_HOME/pomlock/ぽむ.ini" grep -qx 'Word=two' "$OWN_TWO"
expect "two: ... mode 0600 in a directory of mode 0700" private "$OWN_TWO" $TWO
expect "two cannot read one's file" sh -c "! setpriv --reuid=$TWO --regid=$TWO --clear-groups cat '$OWN_ONE'"
expect "two: locks again" lock_again
expect "two: their own password lets them in" owner_gets_in two
expect "two: quits with status 0" quits

one_again() { start_as $ONE && owner_gets_in one; }
expect "one, again: two's save left theirs alone: their password lets them in" one_again
expect "one, again: quits with status 0" quits
summary
