#!/bin/sh
# The Standalone on a virtual display, read as a musician reads it (tesseract on a screenshot):
# case none:   no JACK server runs and ALSA has no device (its configuration is the test's own). The
#              window says what is missing and how to choose a device, and its button opens the
#              audio settings.
# case device: ALSA's default device is a null device that opens. The window says nothing of the kind.
#   standalone_says_what_it_needs.sh <Standalone executable> <work folder> <case>
# Run under xvfb-run; needs xdotool, import (ImageMagick) and tesseract.
set -eu
standalone=$1 work=$2 case=$3
rm -rf "$work" && mkdir -p "$work/home/.config"
export HOME="$work/home"
# A JACK server of a name nobody runs, never started on demand.
export JACK_DEFAULT_SERVER="zorv-no-server-$$" JACK_NO_START_SERVER=1
if [ "$case" = none ]; then
  printf 'pcm.!default { type hw card 99 }\n' > "$work/alsa.conf"
else
  printf 'pcm.!default { type null }\n' > "$work/alsa.conf"
fi
export ALSA_CONFIG_PATH="$work/alsa.conf"

"$standalone" > "$work/standalone.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2> /dev/null || true' EXIT

# The top of the window, its title bar and the strip below it, enlarged for the reader. The
# application has other windows of that name (hidden ones among them): its own is the widest shown.
x=0 y=0 width=0 height=0
for _ in $(seq 1 120); do
  for window in $(xdotool search --onlyvisible --name "^Kestro Zorv$" 2> /dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=/shown_&/p')"
    if [ "$shown_WIDTH" -gt "$width" ]; then x=$shown_X y=$shown_Y width=$shown_WIDTH height=$shown_HEIGHT; fi
  done
  [ "$width" -gt 600 ] && break
  sleep 0.5
done
[ "$width" -gt 600 ] || { echo "the Standalone showed no window"; tail -5 "$work/standalone.log"; exit 1; }
read_top() {
  import -window root -crop "${width}x80+$x+$y" -resize 200% "$work/top.png"
  tesseract "$work/top.png" - 2> /dev/null | tr '\n' ' '
}
read_window() {
  import -window root -crop "${width}x$height+$x+$y" "$work/window.png"
  tesseract "$work/window.png" - 2> /dev/null | tr '\n' ' '
}
# Reads the screen with a reader until the words show (60 s at most); prints the last reading. One
# thread for the reader: its parallel threads slow it down many times on a loaded machine.
export OMP_THREAD_LIMIT=1
read_until() {
  reader=$1 words=$2 text="" deadline=$(($(date +%s) + 60))
  while [ "$(date +%s)" -lt "$deadline" ]; do
    text=$($reader)
    case "$text" in *"$words"*) printf '%s' "$text"; return 0 ;; esac
    sleep 0.5
  done
  printf '%s' "$text"
  return 1
}
# Once the window is drawn its title reads.
top=$(read_until read_top "Kestro Zorv") || { echo "the window never showed its title; read: $top"; exit 1; }

if [ "$case" = device ]; then
  case "$top" in
    *"No audio device"*) echo "with a device open the window still says: $top"; exit 1 ;;
  esac
  echo "with a device open the window says nothing of a missing one"
else
  for said in "No audio device is open" "no ALSA device" "no JACK server is running" \
              "choose a device in Options > Audio/MIDI Settings" "Audio/MIDI Settings..."; do
    case "$top" in
      *"$said"*) ;;
      *) echo "the window does not say \"$said\"; it reads: $top"; exit 1 ;;
    esac
  done
  echo "the window says: $top"
  # The button at the strip's right end opens the audio settings.
  xdotool mousemove $((x + width - 93)) $((y + 50)) click 1
  shown=$(read_until read_window "Audio device type") || {
    echo "the button opened no audio settings; the window reads: $shown"; exit 1; }
  echo "its button opens the audio settings"
fi

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
trap - EXIT
[ "$status" -eq 0 ] || { echo "SIGTERM ended the Standalone with status $status"; tail -5 "$work/standalone.log"; exit 1; }
