#!/usr/bin/env bash
# Runs a test program on a D-Bus session bus of its own and, with --display, --fcitx5 or --ibus,
# on an X server of its own (Xvfb); --fcitx5 also starts fcitx5 there with a Japanese input method
# in its group, --ibus ibus-daemon with anthy installed, and the program gets that framework's Qt
# frontend. Everything it started is stopped afterwards.
# Usage: private-desktop.sh [--display | --fcitx5 | --ibus] program [arguments...]
# Exits 77, which CTest counts as skipped, when a program it needs is not installed; every wait
# has a deadline.
set -euo pipefail

mode=bus
case "${1:-}" in
    --display) mode=display; shift ;;
    --fcitx5) mode=fcitx5; shift ;;
    --ibus) mode=ibus; shift ;;
esac
[ $# -ge 1 ] || { echo "usage: $0 [--display | --fcitx5 | --ibus] program [arguments...]" >&2; exit 2; }

skip() {
    echo "SKIPPED: $1"
    exit 77
}
command -v dbus-daemon >/dev/null || skip "dbus-daemon is not installed (Debian: dbus-daemon)"
command -v dbus-send >/dev/null || skip "dbus-send is not installed (Debian: dbus-bin)"
if [ $mode != bus ]; then
    command -v Xvfb >/dev/null || skip "Xvfb is not installed (Debian: xvfb)"
fi
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || true)
if [ $mode = fcitx5 ]; then
    command -v fcitx5 >/dev/null || skip "fcitx5 is not installed (Debian: fcitx5)"
    ls "$plugins"/platforminputcontexts/libfcitx5platforminputcontextplugin.so >/dev/null \
        2>&1 || skip "fcitx5's Qt 6 frontend is not installed (Debian: fcitx5-frontend-qt6)"
fi
if [ $mode = ibus ]; then
    command -v ibus-daemon >/dev/null || skip "ibus is not installed (Debian: ibus)"
    [ -e /usr/share/ibus/component/anthy.xml ] || skip "ibus-anthy is not installed (Debian: ibus-anthy)"
    ls "$plugins"/platforminputcontexts/libibusplatforminputcontextplugin.so >/dev/null \
        2>&1 || skip "Qt 6's ibus frontend is not installed"
fi

dir=$(mktemp -d)
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    # Five seconds to go, then killed.
    for _ in $(seq 50); do
        alive=0
        for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && alive=1; done
        [ $alive = 0 ] && break
        sleep 0.1
    done
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
    rm -rf "$dir"
}
trap cleanup EXIT

# Waits up to ten seconds for a command to succeed; fails the test when it never does.
wait_for() {
    local what=$1
    shift
    for _ in $(seq 100); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "FAILED: $what did not come up within 10 s" >&2
    [ -s "$dir/log" ] && tail -n 20 "$dir/log" >&2
    exit 1
}

mkdir -p "$dir/config" "$dir/data" "$dir/cache" "$dir/runtime"
chmod 700 "$dir/runtime"
export HOME="$dir" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" \
    XDG_CACHE_HOME="$dir/cache" XDG_RUNTIME_DIR="$dir/runtime"
unset IBUS_ADDRESS WAYLAND_DISPLAY

dbus-daemon --session --nofork --nopidfile --address="unix:path=$dir/bus" \
    --print-address=3 3>"$dir/bus-address" >>"$dir/log" 2>&1 &
pids+=($!)
wait_for "the D-Bus session bus" test -s "$dir/bus-address"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$dir/bus-address")
export DBUS_SESSION_BUS_ADDRESS

if [ $mode != bus ]; then
    # A display number given by the caller, else the first free one the X server finds; either
    # way it writes the number once it takes connections.
    display=()
    [ -n "${KORVANE_TEST_DISPLAY:-}" ] && display=(":$KORVANE_TEST_DISPLAY")
    Xvfb "${display[@]}" -displayfd 4 -nolisten tcp -screen 0 1280x1024x24 4>"$dir/display" \
        >>"$dir/log" 2>&1 &
    pids+=($!)
    wait_for "the X server" test -s "$dir/display"
    export DISPLAY=":$(head -n 1 "$dir/display")"
    export QT_QPA_PLATFORM=xcb
fi

if [ $mode = fcitx5 ]; then
    # The group's first input method is the inactive state; the Japanese one makes it active.
    japanese=keyboard-jp
    for im in anthy mozc; do
        if [ -e "/usr/share/fcitx5/inputmethod/$im.conf" ]; then
            japanese=$im
            break
        fi
    done
    mkdir -p "$dir/config/fcitx5"
    cat >"$dir/config/fcitx5/profile" <<PROFILE
[Groups/0]
Name=Default
Default Layout=jp
DefaultIM=$japanese

[Groups/0/Items/0]
Name=keyboard-jp
Layout=

[Groups/0/Items/1]
Name=$japanese
Layout=

[GroupOrder]
0=Default
PROFILE
    fcitx5 -D --disable=ibusfrontend,xim,wayland,waylandim,notificationitem,kimpanel \
        >>"$dir/log" 2>&1 &
    pids+=($!)
    wait_for "fcitx5 on the session bus" sh -c \
        'dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
         org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 | grep -q "boolean true"'
    export QT_IM_MODULE=fcitx KORVANE_TEST_FCITX5_IM="$japanese"
fi

if [ $mode = ibus ]; then
    # anthy's engine is a Python program that needs the system's Python and its modules, whatever
    # python3 comes first in the caller's PATH.
    PATH="/usr/bin:$PATH" ibus-daemon --panel=disable --xim=false >>"$dir/log" 2>&1 &
    pids+=($!)
    wait_for "ibus-daemon's bus" sh -c 'grep -qs "^IBUS_ADDRESS=." "$XDG_CONFIG_HOME"/ibus/bus/*'
    export QT_IM_MODULE=ibus KORVANE_TEST_IBUS=1
fi

status=0
"$@" || status=$?
exit $status
