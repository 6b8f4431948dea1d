#!/bin/sh
# The Standalone reaches a running JACK server, and a termination signal ends it cleanly: started on
# a virtual display beside JACK's dummy driver, it registers its audio ports there; the signal
# makes it exit with status 0 after writing its settings file (the plug-in's state among them).
#   standalone_plays_on_jack.sh <Standalone executable> <work folder> <case>
# case TERM: a machine with a sound card (ALSA's default device, from the private home's .asoundrc)
#            whose settings file asks for JACK by the device type alone; ended by SIGTERM.
# case INT:  a machine without a sound card and without a settings file, where JACK is the only
#            device type with a device; ended by SIGINT.
set -eu
standalone=$1 work=$2 case=$3
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v jackd > /dev/null; then
  echo "skipped: no jackd on this machine (package jackd2 or jackd1)"
  exit 77
fi
rm -rf "$work" && mkdir -p "$work/home/.config"
export HOME="$work/home"
settings="$HOME/.config/Kestro Zorv.settings"
if [ "$case" = TERM ]; then
  echo 'pcm.!default { type null }' > "$HOME/.asoundrc"
  cat > "$settings" << 'XML'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK"/>
  </VALUE>
</PROPERTIES>
XML
fi

. "$here/jack_server.sh"
start_jack_server "$work"
# The shell in between tells the Standalone's own process id, which the signal must reach.
JACK_DEFAULT_SERVER="$server" timeout 60 xvfb-run -a sh -c 'echo $$ > "$0/pid"; exec "$1"' "$work" "$standalone" \
  > "$work/standalone.log" 2>&1 &
client_pid=$!

on_jack=""
for _ in $(seq 1 40); do
  ports=$(/usr/bin/python3 -c "
import jack
client = jack.Client('zorvlister', no_start_server=True, servername='$server')
print(' '.join(port.name for port in client.get_ports()))
" 2> /dev/null || true)
  case "$ports" in
    *"Kestro Zorv:out_1"*"Kestro Zorv:out_2"*)
      echo "the Standalone plays on JACK: $ports"
      on_jack=yes
      break ;;
  esac
  sleep 0.25
done
if [ -z "$on_jack" ]; then
  echo "the Standalone registered no ports on the JACK server; it shows: ${ports:-nothing}"
  tail -5 "$work/standalone.log"
  exit 1
fi

kill -"$case" "$(cat "$work/pid")"
status=0
wait "$client_pid" || status=$?
client_pid=""
if [ "$status" -ne 0 ]; then
  echo "SIG$case ended the Standalone with status $status, not 0"
  tail -5 "$work/standalone.log"
  exit 1
fi
if ! grep -q 'name="filterState"' "$settings" 2> /dev/null; then
  echo "SIG$case: the Standalone exited without saving the plug-in's state in its settings file"
  exit 1
fi
if [ "$case" = TERM ] && ! grep -q 'deviceType="JACK" audioOutputDeviceName="system"' "$settings"; then
  echo "SIGTERM: the settings file does not keep the JACK device that played:"
  grep -A2 audioSetup "$settings"
  exit 1
fi
echo "SIG$case ended the Standalone with status 0 and its settings saved"
