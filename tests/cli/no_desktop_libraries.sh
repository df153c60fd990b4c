#!/bin/sh
# The command must install and run on a server without a desktop: nothing it
# loads, directly or through another library, may be a Qt Gui/Widgets or X one.
set -eu
program=$1
found=$(ldd "$program" | grep -E 'libQt6(Gui|Widgets|OpenGL)|libX11|libxcb|libGL|libEGL|libOpenGL|libwayland' || true)
if [ -n "$found" ]; then
    echo "$program loads desktop libraries:" >&2
    echo "$found" >&2
    exit 1
fi
echo "$program loads no desktop library"
