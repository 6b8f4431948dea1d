#!/bin/sh
# The Standalone on JACK takes MIDI from JACK: started on a virtual display beside JACK's dummy
# driver with a generated library, it registers a JACK MIDI input port; a second client sends a
# phrase there and records the Standalone's outputs, which must not be silent.
#   standalone_midi_on_jack.sh <Standalone executable> <zorv-setup> <zorv-makelib> <work folder>
set -eu
standalone=$1 setup=$2 makelib=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v jackd > /dev/null; then
  echo "skipped: no jackd on this machine (package jackd2 or jackd1)"
  exit 77
fi
rm -rf "$work" && mkdir -p "$work/home/.config"
export HOME="$work/home" XDG_DATA_HOME="$work/data"
"$setup" --library "$work/library" > /dev/null
"$makelib" --tagged --sets ZORVNk,ZORVCm "$work/library" > /dev/null
cat > "$HOME/.config/Kestro Zorv.settings" << 'XML'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK"/>
  </VALUE>
</PROPERTIES>
XML

. "$here/jack_server.sh"
start_jack_server "$work"
# The shell in between tells the Standalone's own process id: the test ends the Standalone itself, so
# that xvfb-run ends on its own and removes its temporary folder (a signal to xvfb-run leaves it behind).
JACK_DEFAULT_SERVER="$server" timeout 90 xvfb-run -a sh -c 'echo $$ > "$0/pid"; exec "$1"' "$work" "$standalone" \
  > "$work/standalone.log" 2>&1 &
xvfb_pid=$!
client_pid=$xvfb_pid

# Its MIDI port, and its sample set loaded (it says so on its output).
ready=""
for _ in $(seq 1 120); do
  ports=$(/usr/bin/python3 -c "
import jack
client = jack.Client('zorvlister', no_start_server=True, servername='$server')
print(' '.join(port.name for port in client.get_ports()))
" 2> /dev/null || true)
  case "$ports" in
    *"Kestro Zorv MIDI:midi_in"*)
      if grep -q "Sample library loaded" "$work/standalone.log"; then ready=yes; break; fi ;;
  esac
  sleep 0.25
done
[ -s "$work/pid" ] && client_pid=$(cat "$work/pid")
if [ -z "$ready" ]; then
  echo "the Standalone shows no JACK MIDI input, or did not load its samples; the server has: ${ports:-nothing}"
  tail -5 "$work/standalone.log"
  exit 1
fi
JACK_DEFAULT_SERVER="$server" /usr/bin/python3 "$here/jalv_probe.py" "$server" "Kestro Zorv MIDI:midi_in" \
  "Kestro Zorv:out_1" "Kestro Zorv:out_2" || { echo "the notes sent to the JACK MIDI port were not played"; exit 1; }
kill "$client_pid" 2> /dev/null || true
client_pid=""
wait "$xvfb_pid" || true
echo "the Standalone plays the notes sent to its JACK MIDI port"
