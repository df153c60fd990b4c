#!/bin/bash
# Takes docs/larkspan-window.png: the window of a user "alex" with three of his
# reports in the list, under Xvfb with openbox as the real-window test runs it.
# /home is replaced by an empty one in a mount namespace of its own, so the
# machine's /home is neither read nor changed. Needs root (unshare, mount).
# Usage: docs/take-screenshot.sh PROGRAM [OUTPUT.png]
set -euo pipefail

program=$(readlink -f "$1")
output=$(readlink -f "${2:-$(dirname "$0")/larkspan-window.png}")

if [ "${LARKSPAN_SCREENSHOT_INSIDE:-}" != 1 ]; then
    exec unshare --mount env LARKSPAN_SCREENSHOT_INSIDE=1 bash "$0" "$program" "$output"
fi
mount --make-rprivate /
mount -t tmpfs tmpfs /home

samples=$(dirname "$program")/Samples
export HOME=/home/alex
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
unset XDG_DATA_DIRS XDG_CONFIG_DIRS XDG_CURRENT_DESKTOP QT_QPA_PLATFORM WAYLAND_DISPLAY
reports=$HOME/Documents/Reports
mkdir -p "$HOME/Desktop" "$reports" "$HOME/Documents/Word copies"
cp "$samples/Sample 1 - Headings and lists.odt" "$reports/Annual report 2025.odt"
cp "$samples/Sample 2 - Table and image.odt" "$reports/Budget 2026 draft.odt"
cp "$samples/Sample 3 - Footnotes and header.odt" "$reports/Minutes of the board, November.odt"

pids=()
trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; wait 2>/dev/null || true' EXIT
. "$(dirname "$0")/../tests/desktop/start_display.sh"
start_display 1024x768

windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }
wait_for() {  # title: waits for a visible window of that title and prints the newest
    for _ in $(seq 600); do
        [ -n "$(windows "$1")" ] && { windows "$1" | tail -n 1; return 0; }
        sleep 0.1
    done
    echo "no window titled $1" >&2
    exit 1
}

"$program" & pids+=($!)
form=$(wait_for '^Larkspan$')
sleep 1

# "Add All Writer File(s) In Folder": the extension box (odt), then the folder
# typed into the picker.
xdotool mousemove --window "$form" 400 195 click 1
sleep 1
xdotool windowfocus --sync "$(xdotool getactivewindow)"
xdotool key Return
sleep 1
xdotool key ctrl+a
xdotool type --delay 20 "$reports"
xdotool key Return
sleep 2

# The output folder box: a folder of his own instead of the Desktop.
xdotool mousemove --window "$form" 245 313 click 1
xdotool key ctrl+a
xdotool type --delay 20 "$HOME/Documents/Word copies/"
xdotool mousemove --window "$form" 270 30
# Parts of the list under the closed picker are only painted again on exposure.
xdotool windowunmap --sync "$form" windowmap --sync "$form"
sleep 2
import -window "$form" -frame "$output"
echo "wrote $output"
