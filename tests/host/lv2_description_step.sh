#!/bin/sh
# The build step that writes the LV2 bundle's description (JUCE's helper program) on a fresh machine,
# where no library folder is set and no tab is installed: it writes the three files and prints
# nothing. When it cannot write them it says why. A real host loading the same bundle on the same
# machine is still told that the library and the tab are missing.
#   lv2_description_step.sh <juce_lv2_helper> <LV2 bundle> <zorv-render> <work folder>
set -eu
helper=$1 bundle=$2 render=$3 work=$4
rm -rf "$work" && mkdir -p "$work/home"
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share"
cp -r "$bundle" "$work/ZORV.lv2"
rm -f "$work/ZORV.lv2"/*.ttl

status=0
"$helper" "$work/ZORV.lv2/libZORV.so" > "$work/step.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ] || [ -s "$work/step.txt" ]; then
  echo "the description step ended with status $status and printed:"
  cat "$work/step.txt"
  exit 1
fi
for file in manifest dsp ui; do
  [ -s "$work/ZORV.lv2/$file.ttl" ] || { echo "the description step wrote no $file.ttl"; exit 1; }
done
echo "the description step wrote manifest.ttl, dsp.ttl and ui.ttl and printed nothing"

# A file it cannot write: the step fails and says why.
rm "$work/ZORV.lv2/dsp.ttl" && mkdir "$work/ZORV.lv2/dsp.ttl"
status=0
"$helper" "$work/ZORV.lv2/libZORV.so" > "$work/failed-step.txt" 2>&1 || status=$?
if [ "$status" -eq 0 ] || [ ! -s "$work/failed-step.txt" ]; then
  echo "a description step that could not write dsp.ttl ended with status $status and printed:"
  cat "$work/failed-step.txt"
  exit 1
fi
echo "a failed description step says: $(head -1 "$work/failed-step.txt")"

# A host renders one note through the bundle as built: it hears why the plug-in is silent.
printf 'MThd\000\000\000\006\000\000\000\001\001\340' > "$work/tiny.mid"
printf 'MTrk\000\000\000\024\000\377\121\003\007\241\040\000\220\074\144\203\140\200\074\100\000\377\057\000' >> "$work/tiny.mid"
"$render" --plugin "$bundle" --midi "$work/tiny.mid" --out "$work/tiny.wav" --tail 0.5 > "$work/host.txt" 2>&1 || true
for said in "Sample library not loaded" "Tab file not loaded"; do
  grep -q "^$said" "$work/host.txt" || { echo "a host was not told \"$said\":"; cat "$work/host.txt"; exit 1; }
done
echo "a host is still told that the library and the tab are missing"
