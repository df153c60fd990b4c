#!/bin/bash
# The real program on a real X server: after its office was killed in the middle
# of a run, every box is answered with a Return sent to the box's window as an
# event (XSendEvent, as remote-control tools send it). The run must end with its
# final box, and nothing may start it again.
# Usage: synthetic_keys_test.sh PROGRAM ARTEFACT_FOLDER
set -euo pipefail

program=$1
artefacts=$2
mkdir -p "$artefacts"
work=$(mktemp -d /tmp/larkspan-keys.XXXXXX)
pids=()

cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "--- $*"; }

export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
unset XDG_DATA_DIRS XDG_CONFIG_DIRS XDG_CURRENT_DESKTOP QT_QPA_PLATFORM WAYLAND_DISPLAY
mkdir -p "$HOME/Desktop"

. "$(dirname "$0")/start_display.sh"
start_display 1280x1024

wait_for_windows() {  # count: waits until that many visible windows named Larkspan exist
    for _ in $(seq 600); do
        [ "$(xdotool search --onlyvisible --name '^Larkspan$' 2>/dev/null | wc -l)" -ge "$1" ] && return 0
        sleep 0.1
    done
    fail "waited for $1 Larkspan window(s)"
}
newest_window() { xdotool search --onlyvisible --name '^Larkspan$' | tail -n 1; }
click() {  # window x y: a click at a point of the window's client area
    xdotool mousemove --window "$1" "$2" "$3" click 1
    sleep 0.3
}
press() {  # window key
    xdotool windowfocus --sync "$1"
    xdotool key "$2"
    sleep 0.3
}
start_run_into() {  # folder: the samples, converted into it; sets app and form
    "$program" & app=$!
    pids+=("$app")
    wait_for_windows 1
    form=$(newest_window)
    click "$form" 400 230
    wait_for_windows 2
    press "$(newest_window)" Escape
    wait_for_windows 1
    mkdir -p "$1"
    click "$form" 245 313
    xdotool key ctrl+a
    xdotool type --delay 20 "$1/"
    sleep 0.3
}

step "boxes answered with keys sent to their windows cannot restart the run"
# Remote-control tools send keys to a window (XSendEvent); Qt may take such a key
# after its box has closed, during the next office call.
resent=$work/resent
start_run_into "$resent"
click "$form" 268 390
for _ in $(seq 600); do
    [ -n "$(find "$resent" -name '*.doc' ! -name '.*')" ] && break
    sleep 0.1
done
offices=$(pgrep -f "UserInstallation=file://$XDG_CACHE_HOME" || true)
[ -n "$offices" ] || fail "no office runs for the program"
kill -KILL $offices
# Every box is answered so until none has been open for 25 s (2 min before the
# first): the run goes on with the next files on a fresh office meanwhile.
answered=0
quiet=0
while [ "$answered" -lt 40 ]; do
    boxes=$(xdotool search --onlyvisible --name '^(Larkspan|Application Error)$' 2>/dev/null || true)
    if [ "$(echo "$boxes" | grep -c .)" -ge 2 ]; then
        # A box may close between the search and the key, or take a second key.
        xdotool key --window "$(echo "$boxes" | tail -n 1)" Return 2>/dev/null || true
        answered=$((answered + 1))
        quiet=0
    else
        quiet=$((quiet + 1))
        [ "$answered" -gt 0 ] && [ "$quiet" -ge 125 ] && break
        [ "$quiet" -ge 600 ] && break
    fi
    sleep 0.2
done
[ "$answered" -lt 40 ] || fail "boxes kept coming: the run started again"
echo "sent $answered keys to boxes"
if [ "$answered" -lt 1 ]; then
    import -window root "$artefacts/larkspan-resent.png"
    fail "no box was answered"
fi
stamps=$(stat -c '%n %Y' "$resent"/*.doc)
sleep 5
[ "$(xdotool search --onlyvisible --name '^(Larkspan|Application Error)$' | wc -l)" -eq 1 ] ||
    fail "a box opened after the run ended"
if [ "$(stat -c '%n %Y' "$resent"/*.doc)" != "$stamps" ]; then
    import -window root "$artefacts/larkspan-rewritten.png"
    echo "$stamps" >&2; stat -c '%n %Y' "$resent"/*.doc >&2; date +%s >&2
    fail "the outputs were written again after the run ended"
fi

echo "keys sent to boxes cannot restart a run"
