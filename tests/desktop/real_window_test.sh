#!/bin/bash
# Opens the real program on a real X server and drives it from outside, as a
# user would: load the samples, convert them into a folder, close the window.
# Usage: real_window_test.sh PROGRAM ARTEFACT_FOLDER
set -euo pipefail

program=$1
artefacts=$2
mkdir -p "$artefacts"
work=$(mktemp -d /tmp/larkspan-desktop.XXXXXX)
pids=()

cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "--- $*"; }

# A fresh user with empty settings, on the system's own desktop entries: the
# application for Word documents is whatever the installed packages register.
export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
unset XDG_DATA_DIRS XDG_CONFIG_DIRS XDG_CURRENT_DESKTOP
mkdir -p "$HOME/Desktop"
if ! grep -qs '^application/msword=' /usr/local/share/applications/mimeinfo.cache \
        /usr/share/applications/mimeinfo.cache; then
    fail "no installed application opens Word documents (install libreoffice-writer: scripts/install-deps)"
fi
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

step "no display: one line on stderr and a non-zero exit"
set +e
DISPLAY= "$program" 2> "$work/stderr"
status=$?
set -e
[ "$status" -ne 0 ] || fail "started without a display"
[ "$(wc -l < "$work/stderr")" -eq 1 ] || fail "expected one line on stderr: $(cat "$work/stderr")"

. "$(dirname "$0")/start_display.sh"
start_display 1280x1024

# A session bus of the test's own, on which the accessibility bus starts when the
# window asks for it; Qt then offers its controls to screen readers.
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus-address" 4>"$work/bus-pid"
export DBUS_SESSION_BUS_ADDRESS
DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus-address")
pids+=("$(cat "$work/bus-pid")")
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# Closes the window $form with alt+F4; the program $app and its office must end
# within $2 tenths of a second (15 s by default).
close_and_expect_ended() {  # what: said after "closed" in the failures; [tenths]
    press "$form" alt+F4
    for _ in $(seq "${2:-150}"); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$app" 2>/dev/null && fail "the program did not end when its window closed$1"
    sleep 0.5
    if pgrep -f "UserInstallation=file://$XDG_CACHE_HOME" >/dev/null; then
        pgrep -af "UserInstallation=file://$XDG_CACHE_HOME" >&2
        fail "an office process outlived the program closed$1"
    fi
    # The journal's lock of a program that ended is gone with it.
    locks=$(find "$XDG_CACHE_HOME" -name '*.lock')
    [ -z "$locks" ] || fail "the program closed$1 left its journal's lock: $locks"
}

expect_word97() {  # file
    head -c 8 "$1" | od -An -tx1 | grep -q "d0 cf 11 e0 a1 b1 1a e1" || fail "$1 is not a Word 97 file"
}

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
run_until_first_output() {  # folder: starts the samples' run into it; returns at its first output
    start_run_into "$1"
    click "$form" 268 390
    for _ in $(seq 600); do
        [ -n "$(find "$1" -name '*.doc' ! -name '.*')" ] && break
        sleep 0.1
    done
}
start_run_into() {  # folder [program]: the samples, converted into it; sets app and form
    "${2:-$program}" & app=$!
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

step "missing office: the presence message, then a clean end"
LARKSPAN_SOFFICE=$work/no-office "$program" & missing=$!
pids+=("$missing")
wait_for_windows 1
press "$(newest_window)" Escape
for _ in $(seq 100); do kill -0 "$missing" 2>/dev/null || break; sleep 0.1; done
kill -0 "$missing" 2>/dev/null && fail "the program did not end after the presence message"
wait "$missing" || fail "the program ended with an error after the presence message"

step "no application for Word documents: the message, then a clean end"
mkdir -p "$work/no-applications"
XDG_DATA_DIRS=$work/no-applications XDG_CONFIG_DIRS=$work/no-applications "$program" & noword=$!
pids+=("$noword")
wait_for_windows 1
press "$(newest_window)" Return
for _ in $(seq 100); do kill -0 "$noword" 2>/dev/null || break; sleep 0.1; done
kill -0 "$noword" 2>/dev/null && fail "the program did not end after the message about Word documents"
wait "$noword" || fail "the program ended with an error after the message about Word documents"

step "the window opens"
"$program" & app=$!
pids+=("$app")
wait_for_windows 1
form=$(newest_window)
sleep 1
import -window root "$artefacts/larkspan-window.png"

step "a screen reader names the list, the folder box, the \"...\" button and the progress bar"
/usr/bin/python3 "$(dirname "$0")/accessible_names.py" "tree=Files to convert" \
    "text=Output folder" "push button=Choose the output folder" \
    "progress bar=Conversion progress" "progress bar caption=Progress Bar" ||
    fail "AT-SPI does not name every control"

step "tab down to \"Load Sample/Example Files\" and press it with the keypad's Enter, answering No"
# A click on the list's empty part gives it the focus; it is first in the tab order.
click "$form" 400 150
for _ in 1 2 3 4; do press "$form" Tab; done
press "$form" KP_Enter
wait_for_windows 2
press "$(newest_window)" Escape
wait_for_windows 1

step "convert into a typed folder"
out=$work/out
mkdir -p "$out"
click "$form" 245 313
xdotool key ctrl+a
xdotool type --delay 20 "$out/"
sleep 0.3
click "$form" 268 390
# The run takes about two seconds a file plus the office's start.
wait_for_windows 2
import -window root "$artefacts/larkspan-done.png"
press "$(newest_window)" Return
wait_for_windows 1

samples=$(dirname "$(readlink -f "$program")")/Samples
count=0
for sample in "$samples"/*; do
    name=$(basename "$sample")
    doc="$out/${name%.*}.doc"
    [ -f "$doc" ] || fail "no output for $name"
    expect_word97 "$doc"
    count=$((count + 1))
done
[ "$count" -gt 0 ] || fail "no samples were shipped beside the program"

step "closing the window ends the program and its office"
close_and_expect_ended ""

step "closing the window during a hung office call: the program ends within 2 s"
hung=$work/hung
start_run_into "$hung"
settings=$XDG_CONFIG_HOME/Halvorik/Larkspan.conf
settings_before=$(md5sum < "$settings")
click "$form" 268 390
for _ in $(seq 600); do
    [ -n "$(find "$hung" -name '*.doc' ! -name '.*')" ] && break
    sleep 0.1
done
[ -n "$(find "$hung" -name '*.doc' ! -name '.*')" ] || fail "the run before the hang converted nothing"
# The office stops answering; past the wait after a save the run is inside a call.
offices=$(pgrep -f "UserInstallation=file://$XDG_CACHE_HOME" || true)
[ -n "$offices" ] || fail "no office runs for the program"
kill -STOP $offices
sleep 3
close_and_expect_ended " during a hung office call" 20
[ "$(md5sum < "$settings")" = "$settings_before" ] || fail "closing during a call wrote the settings"
leftovers=$(find "$hung" -name '.*')
[ -z "$leftovers" ] || fail "closing the window during a hung call left: $leftovers"
step "closing the window during a run: the program ends at once, finished outputs stay"
interrupted=$work/interrupted
run_until_first_output "$interrupted"
close_and_expect_ended " during a run"
finished=0
for doc in "$interrupted"/*.doc; do
    [ -f "$doc" ] || continue
    expect_word97 "$doc"
    finished=$((finished + 1))
done
[ "$finished" -ge 1 ] || fail "no output was finished before the window closed"
[ "$finished" -lt "$count" ] || fail "the run was not interrupted: all $finished outputs exist"
leftovers=$(find "$interrupted" -name '.*')
[ -z "$leftovers" ] || fail "closing the window during a run left: $leftovers"

step "boxes answered with keys sent to their windows cannot restart the run"
# A remote-control tool sends Return to a box's window. When the box closes on
# the press, the release goes to a window that is gone, the key stays held on
# the X server, and the server repeats it to whatever has the focus next: every
# box the user should read, and Start. Each box here is read, then answered.
resent=$work/resent
run_until_first_output "$resent"
offices=$(pgrep -f "UserInstallation=file://$XDG_CACHE_HOME" || true)
[ -n "$offices" ] || fail "no office runs for the program"
kill -KILL $offices
boxes='^(Larkspan|Application Error)$'
answered=0
quiet=0
final=""
while [ "$answered" -lt 20 ] && [ "$quiet" -lt 100 ]; do
    if [ "$(xdotool search --onlyvisible --name "$boxes" 2>/dev/null | wc -l)" -ge 2 ]; then
        box=$(xdotool search --onlyvisible --name "$boxes" | tail -n 1)
        message=$(/usr/bin/python3 "$(dirname "$0")/accessible_names.py" --messages || true)
        case "$message" in *Done.*) final=$message ;; esac
        # The box may close between the search and the key.
        xdotool key --window "$box" Return 2>/dev/null || true
        answered=$((answered + 1))
        quiet=0
    else
        quiet=$((quiet + 1))
    fi
    sleep 0.2
done
xdotool keyup Return
[ "$answered" -lt 20 ] || fail "boxes kept coming: the run started again"
[ -n "$final" ] || fail "the final message was never read: a held key answered it ($answered boxes read)"
stamps=$(stat -c '%n %Y' "$resent"/*.doc)
sleep 5
[ "$(xdotool search --onlyvisible --name "$boxes" | wc -l)" -eq 1 ] || fail "a box opened after the run ended"
[ "$(stat -c '%n %Y' "$resent"/*.doc)" = "$stamps" ] || fail "the outputs were written again after the run ended"
close_and_expect_ended " after boxes answered with keys sent to them"

step "a document that loses content in the Word format is named in the final message"
# The program as installed beside sample files of the test's own: one converts
# whole, one holds a table wider than Word 97's 63 columns (reshaped) and a
# picture it links to (never fetched).
lossy=$work/lossy-program
mkdir -p "$lossy/Samples"
cp -r "$(dirname "$(readlink -f "$program")")"/. "$lossy/"
rm -rf "$lossy/Samples"/*
cp "$samples/$(ls "$samples" | head -n 1)" "$lossy/Samples/"
/usr/bin/python3 - "$lossy/Samples/wide.odt" <<'PYTHON'
import sys, zipfile
cells = "".join(f"<table:table-cell><text:p>c{i}</text:p></table:table-cell>" for i in range(100))
ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.2"')
linked = ('<text:p><draw:frame draw:name="logo" text:anchor-type="as-char" svg:width="1cm" '
          'svg:height="1cm"><draw:image xlink:href="file:///nonexistent/logo.png" '
          'xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/></draw:frame></text:p>')
content = (f'<?xml version="1.0" encoding="UTF-8"?><office:document-content {ns}><office:body>'
           '<office:text><table:table table:name="Wide"><table:table-column '
           f'table:number-columns-repeated="100"/><table:table-row>{cells}</table:table-row>'
           f'</table:table>{linked}</office:text></office:body></office:document-content>')
manifest = ('<?xml version="1.0" encoding="UTF-8"?><manifest:manifest '
            'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">'
            '<manifest:file-entry manifest:full-path="/" '
            'manifest:media-type="application/vnd.oasis.opendocument.text"/>'
            '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
            '</manifest:manifest>')
with zipfile.ZipFile(sys.argv[1], "w") as package:
    package.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.text")
    package.writestr("content.xml", content, zipfile.ZIP_DEFLATED)
    package.writestr("META-INF/manifest.xml", manifest, zipfile.ZIP_DEFLATED)
PYTHON
# A new list of samples is recorded at the first start of a program with none.
rm -f "$XDG_CONFIG_HOME/Halvorik/Larkspan.conf"
start_run_into "$work/lossy-out" "$lossy/$(basename "$program")"
click "$form" 268 390
wait_for_windows 2
message=$(/usr/bin/python3 "$(dirname "$0")/accessible_names.py" --messages)
echo "$message" | grep -qF "1 of 2 files lost content in the Word format: wide.odt (1 linked image)." ||
    fail "the final message does not name the lossy file: $message"
echo "$message" | grep -qF "Reshaped so that the Word format holds their content: 1 of 2 files." ||
    fail "the final message does not say that the wide table was reshaped: $message"
press "$(newest_window)" Return
wait_for_windows 1
close_and_expect_ended " after a run with a loss"

echo "the real window works"
