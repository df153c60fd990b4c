# Sourced: starts Xvfb on a display it picks itself (tests of other trees may
# run beside this one) with openbox, exports DISPLAY and adds both processes to
# the caller's `pids` array. $1 is the screen size, such as 1280x1024.
start_display() {
    local displayfile
    displayfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$displayfile" & pids+=($!)
    for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
    [ -s "$displayfile" ] || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=:$(cat "$displayfile")
    rm -f "$displayfile"
    for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    openbox & pids+=($!)
    sleep 1
}
