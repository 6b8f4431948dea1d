#!/bin/sh
# A data folder that moved (or a home that was copied): zorv-setup --library points the preset folder
# keys that name folders which are gone at the new data folder's own, and keeps those that exist.
#   setup_repoints_folders.sh <zorv-setup> <work folder>
set -eu
setup=$1 work=$2
rm -rf "$work" && mkdir -p "$work/kept"
export XDG_DATA_HOME="$work/data"
"$setup" > /dev/null
info="$XDG_DATA_HOME/Norvox/ZORV/Configs/com.norvox.ZORV.info.plist"
sed -i "s|</dict>|<key>ChordPath</key><string>$work/old-home/Norvox/Chord Banks</string><key>AmpPath</key><string>$work/kept</string></dict>|" "$info"
"$setup" --library "$work/library" > "$work/setup.txt"
value_of() {
    tr -d '\r\n' < "$info" | sed "s|.*<key>$1</key> *<string>\([^<]*\)</string>.*|\1|"
}
[ "$(value_of ChordPath)" = "$XDG_DATA_HOME/Norvox/Chord Banks" ] || { echo "ChordPath still $(value_of ChordPath)"; exit 1; }
[ "$(value_of AmpPath)" = "$work/kept" ] || { echo "an existing folder was replaced: $(value_of AmpPath)"; exit 1; }
grep -q "^ChordPath: .* does not exist; now " "$work/setup.txt" || { echo "no word of the change:"; cat "$work/setup.txt"; exit 1; }
echo "zorv-setup points folder keys that name missing folders at this data folder"
