#!/bin/sh
# lv2info reads a bundle as LV2 hosts do: it must list the built plug-in with its name, stereo audio
# in and out, and atom ports (which carry MIDI) in and out.
#   lv2info_lists_plugin.sh <folder holding the bundle> <plug-in URI>
set -eu
folder="$1"
uri="$2"

if ! info=$(LV2_PATH="$folder" lv2info "$uri"); then
    echo "lv2info does not find $uri in $folder"
    exit 1
fi

fail() {
    echo "lv2info output lacks $1:"
    printf '%s\n' "$info"
    exit 1
}

printf '%s\n' "$info" | grep -q 'Name: *Kestro Zorv$' || fail "the name Kestro Zorv"
# The author's e-mail and homepage are addresses of their own, not the bundle's description file.
printf '%s\n' "$info" | grep -q 'Author Email: *mailto:support@kestro-zorv.example.org$' || fail "the author's e-mail"
printf '%s\n' "$info" | grep -q 'Author Homepage: *http://kestro-zorv.example.org$' || fail "the author's homepage"
# One line per port: its kind, then its direction. lv2info prints a port's two types in either order.
ports=$(printf '%s\n' "$info" | awk '/Type:/ { kind = $2; getline; direction = $1
    if (kind ~ /#(Input|Output)Port$/) { swap = kind; kind = direction; direction = swap }
    print kind, direction }')
for wanted in "AudioPort InputPort" "AudioPort OutputPort" "AtomPort InputPort" "AtomPort OutputPort"; do
    kind=${wanted% *}
    direction=${wanted#* }
    count=$(printf '%s\n' "$ports" | grep -c "#$kind .*#$direction\$" || true)
    [ "$kind" = AudioPort ] && expected=2 || expected=1
    [ "$count" -eq "$expected" ] || fail "$expected $kind $direction (found $count)"
done
echo "lv2info lists Kestro Zorv with its audio and atom ports"
