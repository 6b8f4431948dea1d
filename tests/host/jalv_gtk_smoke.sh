#!/bin/sh
# A real LV2 host opens and closes the plug-in's window: jalv.gtk3 on a JACK server with the dummy
# driver, on a virtual display. The window must appear at its size, and jalv must survive until it
# is asked to quit.
# Usage (inside xvfb-run): jalv_gtk_smoke.sh <LV2 folder> <plug-in URI> <work folder>
set -eu
here=$(cd "$(dirname "$0")" && pwd)
lv2_folder=$1 uri=$2 work=$3

rm -rf "$work" && mkdir -p "$work/home"
export HOME="$work/home" XDG_DATA_HOME="$work/data" LV2_PATH="$lv2_folder"

# Each step waits for what it needs up to a deadline of its own, in seconds of the clock (a count of
# polls stretches with the time each poll takes on a loaded machine), and says when it got there: a
# slow run shows which step took the time, and a step that fails says so before the test's timeout.
started=$(date +%s)
elapsed() { echo $(($(date +%s) - started)); }
. "$here/jack_server.sh"
start_jack_server "$work"
echo "JACK server $server answered after $(elapsed) s"
JACK_DEFAULT_SERVER="$server" jalv.gtk3 -n zorvgtk "$uri" > "$work/jalv.log" 2>&1 &
client_pid=$!

# The plug-in's window is a child of jalv's: look for a window of the editor's size.
found=""
deadline=$(($(date +%s) + 60))
while [ "$(date +%s)" -lt "$deadline" ]; do
  if ! kill -0 "$client_pid" 2> /dev/null; then
    echo "jalv.gtk3 ended early:"; cat "$work/jalv.log"; exit 1
  fi
  for id in $(xdotool search --onlyvisible --name "" 2> /dev/null); do
    if xdotool getwindowgeometry "$id" 2> /dev/null | grep -q "Geometry: 1250x580"; then found=$id; break; fi
  done
  [ -n "$found" ] && break
  sleep 0.5
done
if [ -z "$found" ]; then
  echo "no window of 1250 x 580 appeared within $(elapsed) s"; cat "$work/jalv.log"; exit 1
fi
echo "the window appeared after $(elapsed) s"
sleep 2
kill -0 "$client_pid" || { echo "jalv.gtk3 died with the window open"; cat "$work/jalv.log"; exit 1; }
kill -INT "$client_pid"
deadline=$(($(date +%s) + 20))
while kill -0 "$client_pid" 2> /dev/null && [ "$(date +%s)" -lt "$deadline" ]; do
  sleep 0.25
done
if kill -0 "$client_pid" 2> /dev/null; then
  echo "jalv.gtk3 did not quit within 20 s"; cat "$work/jalv.log"; exit 1
fi
client_pid=""
echo "jalv.gtk3 opened and closed the window in $(elapsed) s"
