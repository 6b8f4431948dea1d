#!/usr/bin/env bash
# Installs what is missing, builds, installs the plug-ins for this user, lays out the product folder
# and renders the bundled demo song through the installed LV2 build.
set -euo pipefail
cd "$(dirname "$0")"

scripts/deps.sh
scripts/build.sh

artefacts=build/ZORV_artefacts/Release
mkdir -p ~/.vst3 ~/.vst ~/.lv2
rm -rf ~/.vst3/ZORV.vst3 ~/.lv2/ZORV.lv2
cp -r "$artefacts/VST3/ZORV.vst3" ~/.vst3/
cp "$artefacts/VST/libZORV.so" ~/.vst/
cp -r "$artefacts/LV2/ZORV.lv2" ~/.lv2/
echo "Installed the plug-ins into ~/.vst3, ~/.vst and ~/.lv2"

maker="${XDG_DATA_HOME:-$HOME/.local/share}/Norvox"
library="$maker/ZORV/Library"
build/tools/zorv-setup/zorv-setup --library "$library"

# Starter content of our own (tools/zorv-starter wrote it): strum patterns, chord banks, riffs, a
# global preset for each amp head, amp and effect presets. A file the user already has is kept.
cp -rn resources/starter/Norvox/. "$maker/"
echo "Installed the starter patterns, chord banks, riffs and presets into $maker"

# The tab player: a tab of our own is the default tab a new instance loads; the tab-play key starts
# it, and it plays along with the host's tempo. Installed before the first render, which loads it.
tabs="$maker/Tabs/Guitar"
mkdir -p "$tabs"
cp "resources/demo/tab/Kestro Tab Demo.gpx" "$tabs/Welcome to Ziruvi Zad Odorud.gpx"

# We ship no recordings: a synthesised demo library is generated into the library folder, again
# whenever the generator's sound has changed since.
makelib=build/tools/zorv-makelib/zorv-makelib
if [ "$(cat "$library/zorv-makelib.version" 2>/dev/null)" != "$("$makelib" --version)" ]; then
  "$makelib" "$library" > /dev/null
  echo "Generated the demo sample library in $library"
fi

mkdir -p out
build/tools/zorv-render/zorv-render --plugin ~/.lv2/ZORV.lv2 --midi resources/demo/demo.mid --out out/demo.wav
echo "Demo render: $PWD/out/demo.wav"

build/tools/zorv-render/zorv-render --plugin ~/.lv2/ZORV.lv2 --midi resources/demo/tab-demo.mid --out out/tab-demo.wav
echo "Tab demo render: $PWD/out/tab-demo.wav"
