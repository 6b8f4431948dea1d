#!/bin/sh
# The Standalone reaches a running JACK server: started on a virtual display beside jackd1's dummy
# driver, it registers its audio ports there. (On a machine without a sound card JACK is the only
# device type with a device, so the Standalone picks it by itself.)
#   standalone_plays_on_jack.sh <Standalone executable> <work folder>
set -eu
standalone=$1 work=$2
rm -rf "$work" && mkdir -p "$work/home"
export HOME="$work/home"

server="zorvstandalone$$"  # of this run only: test runs side by side must not share a server
shm="/dev/shm/jack-$(id -u)"
# jackd1 keeps its metadata store under the default server's folder, even for a named server, and
# crashes when a client connects while that folder is missing.
mkdir -p "$shm/default"
cleanup() {
  kill "$standalone_pid" "$jackd_pid" 2> /dev/null || true
  rm -rf "${shm:?}/$server"
}
trap cleanup EXIT
jackd -n "$server" -r -d dummy -r 48000 -p 256 > "$work/jackd.log" 2>&1 &
jackd_pid=$!
sleep 1
JACK_DEFAULT_SERVER="$server" timeout 60 xvfb-run -a "$standalone" > "$work/standalone.log" 2>&1 &
standalone_pid=$!

for _ in $(seq 1 40); do
  ports=$(/usr/bin/python3 -c "
import jack
client = jack.Client('zorvlister', no_start_server=True, servername='$server')
print(' '.join(port.name for port in client.get_ports()))
" 2> /dev/null || true)
  case "$ports" in
    *"Kestro Zorv:out_1"*"Kestro Zorv:out_2"*)
      echo "the Standalone plays on JACK: $ports"
      exit 0 ;;
  esac
  sleep 0.5
done
echo "the Standalone registered no ports on the JACK server; it shows: ${ports:-nothing}"
tail -5 "$work/standalone.log"
exit 1
