#!/bin/sh
# The plug-in changes values itself and the host learns them: a state the plug-in restores by itself
# (its own, without port values) sets three parameters, and the plug-in's window, opened by
# lv2_probe as a host opens it, writes exactly those to the host's ports.
#   lv2_window_values.sh <lv2_probe> <bundle> <plug-in URI> <work folder>   (on an X display)
set -eu
probe=$1 bundle=$2 uri=$3 work=$4

rm -rf "$work" && mkdir -p "$work/home"
export HOME="$work/home"
"$probe" "$bundle" "$uri" window p002=0.25 p003=-40 p206=3 > "$work/window.log" 2>&1 || {
    tail -5 "$work/window.log"
    exit 1
}
written=$(grep '^written ' "$work/window.log" || true)
expected=$(printf 'written p002 0.25\nwritten p003 -40\nwritten p206 3')
[ "$written" = "$expected" ] || {
    echo "the window wrote: $written"
    exit 1
}
echo "the plug-in's window tells the host the values the plug-in set itself"
