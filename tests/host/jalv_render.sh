#!/bin/sh
# A real LV2 host renders the plug-in: jalv on a JACK server with the dummy driver loads the built
# bundle, a small JACK client plays a phrase into it and records it; the recording must not be silent.
# Usage: jalv_render.sh <LV2 folder> <plug-in URI> <zorv-setup> <zorv-makelib> <work folder>
set -eu
lv2_folder=$1 uri=$2 setup=$3 makelib=$4 work=$5
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$work" && mkdir -p "$work/home"
export HOME="$work/home" XDG_DATA_HOME="$work/data" LV2_PATH="$lv2_folder"
"$setup" --library "$work/library" > /dev/null
"$makelib" --tagged "$work/library" > /dev/null

. "$here/jack_server.sh"
start_jack_server "$work"
JACK_DEFAULT_SERVER="$server" sh -c "sleep 60 | exec jalv -x -n synth '$uri'" > "$work/jalv.log" 2>&1 &
client_pid=$!

# Wait for the plug-in's ports (the sample set loads on its own thread meanwhile).
for _ in $(seq 1 50); do
  grep -q "processor const" "$work/jalv.log" && break
  sleep 0.2
done
sleep 2
/usr/bin/python3 "$here/jalv_probe.py" "$server" synth
