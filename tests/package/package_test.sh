#!/bin/bash
# Builds the two Debian packages from a copy of the sources, checks them with
# lintian, installs them as a user would, runs both installed programs and
# removes them again.
# Usage: package_test.sh SOURCE_FOLDER WORK_FOLDER
# Exit status 77 (skipped): neither root nor sudo without a password, or the
# packages are installed on this machine already (the test would remove them).
set -euo pipefail

source_dir=$(readlink -f "$1")
work=$(readlink -f "$2")

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "--- $*"; }
seconds_since() { echo $(($(date +%s) - $1)); }

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    as_root=(sudo -n)
else
    skip "installing packages needs root or sudo without a password"
fi
for package in larkspan larkspan-convert; do
    if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        skip "$package is installed on this machine; the test would replace and then remove it"
    fi
done
for tool in dpkg-buildpackage dh lintian appstreamcli; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing: run scripts/install-deps"
done

# The package build writes into its source tree and its parent folder, so it
# gets a copy of its own; the developer's tree and build folder stay untouched.
step "copy the sources"
rm -rf "$work"
mkdir -p "$work/larkspan"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
        tar --null --ignore-failed-read -T - -cf -) | tar -C "$work/larkspan" -xf -
else
    tar -C "$source_dir" --exclude='./build*' --exclude='./obj-*' --exclude=./.git -cf - . |
        tar -C "$work/larkspan" -xf -
fi

step "build the packages"
started=$(date +%s)
if ! (cd "$work/larkspan" && dpkg-buildpackage -us -uc -b) > "$work/build.log" 2>&1; then
    tail -n 40 "$work/build.log" >&2
    fail "dpkg-buildpackage failed; the whole log is $work/build.log"
fi
echo "dpkg-buildpackage took $(seconds_since "$started") s"
rm -rf "$work/larkspan"

arch=$(dpkg --print-architecture)
changes=$(echo "$work"/larkspan_*_"$arch".changes)
window_deb=$(echo "$work"/larkspan_*_"$arch".deb)
convert_deb=$(echo "$work"/larkspan-convert_*_"$arch".deb)
for file in "$changes" "$window_deb" "$convert_deb" "$work"/larkspan-dbgsym_*.deb "$work"/larkspan-convert-dbgsym_*.deb; do
    [ -f "$file" ] || fail "the build made no $file"
done
ls -l "$work"/*.deb

step "lintian: no error, no warning"
started=$(date +%s)
lintian --pedantic --fail-on error,warning "$changes" 2>&1 | tee "$work/lintian.log" ||
    fail "lintian found errors or warnings (above)"
echo "lintian took $(seconds_since "$started") s"

step "larkspan-convert asks for no graphical library"
depends=$(dpkg-deb -f "$convert_deb" Depends)
echo "Depends: $depends"
if grep -Eo 'libqt6(gui|widgets|opengl)[^ ,]*|qt6-qpa-plugins|libx11[^ ,]*|libxcb[^ ,]*|libgl[1x][^ ,]*' \
        <<<"$depends"; then
    fail "larkspan-convert depends on the graphical libraries above"
fi

installed=0
remove_packages() {
    [ "$installed" -eq 1 ] || return 0
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q larkspan larkspan-convert
}
trap remove_packages EXIT

step "install both packages with apt-get"
installed=1
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "$window_deb" "$convert_deb"
for file in /usr/bin/larkspan /usr/lib/larkspan/larkspan /usr/lib/larkspan/HAND-M.CUR \
        /usr/lib/larkspan/drag.ico /usr/lib/larkspan/x/o.cjs /usr/bin/larkspan-convert \
        /usr/lib/larkspan/larkspan-office-content.so \
        /usr/lib/larkspan-convert/larkspan-office-content.so \
        /usr/share/applications/larkspan.desktop /usr/share/icons/hicolor/256x256/apps/larkspan.png \
        /usr/share/metainfo/example.halvorik.larkspan.metainfo.xml \
        /usr/share/man/man1/larkspan.1.gz /usr/share/man/man1/larkspan-convert.1.gz; do
    [ -e "$file" ] || fail "the packages installed no $file"
done
[ "$(readlink -f /usr/bin/larkspan)" = /usr/lib/larkspan/larkspan ] ||
    fail "/usr/bin/larkspan does not lead to the program folder"
if ldd /usr/bin/larkspan-convert | grep -E 'libQt6(Gui|Widgets)|libX11|libxcb'; then
    fail "the installed larkspan-convert loads the graphical libraries above"
fi

step "the installed AppStream metadata: no error, no warning"
# No network in the test: the addresses in it are not fetched.
appstreamcli validate --pedantic --no-net /usr/share/metainfo/example.halvorik.larkspan.metainfo.xml \
    2>&1 | tee "$work/appstream.log" || fail "appstreamcli refused the metadata (above)"
if grep -E '^(E|W):' "$work/appstream.log"; then
    fail "appstreamcli found errors or warnings in the metadata (above)"
fi

step "the installed larkspan-convert converts a sample"
home=$work/home
mkdir -p "$home" "$work/out"
sample=$(find /usr/lib/larkspan/Samples -name '*.odt' | sort | head -n 1)
[ -n "$sample" ] || fail "no sample document in /usr/lib/larkspan/Samples"
HOME=$home XDG_CACHE_HOME=$home/.cache XDG_CONFIG_HOME=$home/.config \
    larkspan-convert --out "$work/out" "$sample"
name=$(basename "$sample")
doc=$work/out/${name%.*}.doc
[ -f "$doc" ] || fail "larkspan-convert wrote no $doc"
head -c 8 "$doc" | od -An -tx1 | grep -q "d0 cf 11 e0 a1 b1 1a e1" || fail "$doc is not a Word 97 file"

step "the installed larkspan-convert's office loads the installed content collector"
mkdir -p "$work/many" "$work/many-out"
for i in $(seq 1 60); do cp "$sample" "$work/many/$i.odt"; done
HOME=$home XDG_CACHE_HOME=$home/.cache XDG_CONFIG_HOME=$home/.config \
    larkspan-convert --jobs 1 --out "$work/many-out" "$work/many" >/dev/null &
convert_pid=$!
collector_seen=0
while kill -0 "$convert_pid" 2>/dev/null; do
    # -q: a match counts even when a process went while grep read the others.
    if grep -qs /usr/lib/larkspan-convert/larkspan-office-content.so /proc/[0-9]*/maps; then
        collector_seen=1
    fi
    sleep 0.1
done
wait "$convert_pid" || fail "larkspan-convert failed on 60 copies of $sample"
[ "$collector_seen" = 1 ] || fail "no office mapped /usr/lib/larkspan-convert/larkspan-office-content.so"

step "the installed larkspan through the real window"
bash "$source_dir/tests/desktop/real_window_test.sh" /usr/bin/larkspan "$work/artefacts"

step "remove both packages"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q larkspan larkspan-convert
installed=0
for package in larkspan larkspan-convert; do
    if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
        fail "$package is still installed"
    fi
done
for file in /usr/bin/larkspan /usr/lib/larkspan /usr/bin/larkspan-convert /usr/lib/larkspan-convert \
        /usr/share/applications/larkspan.desktop \
        /usr/share/metainfo/example.halvorik.larkspan.metainfo.xml; do
    [ ! -e "$file" ] || fail "$file is left after the packages were removed"
done
echo "the packages build, install, run and remove cleanly"
