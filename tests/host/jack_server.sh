# Sourced by the JACK tests: a JACK server on the dummy driver, of this run only (test runs side by
# side must not share a server), answering when the function returns, stopped with whatever the test
# started when the test ends, even by a signal (a timeout, Ctrl-C).
#   start_jack_server <name prefix> <work folder>   sets server and jackd_pid
# The test sets client_pid once it has started its client (the Standalone, jalv).
start_jack_server() {
  server="$1$$"
  shm="/dev/shm/jack-$(id -u)"
  # jackd1 keeps its metadata store under the default server's folder, even for a named server, and
  # crashes when a client connects while that folder is missing.
  mkdir -p "$shm/default"
  client_pid="" jackd_pid=""
  trap stop_jack_server EXIT
  trap 'exit 1' HUP INT TERM
  # A client late with a block is dropped after jackd1's half-second timeout; on a busy machine the
  # Standalone's first blocks can be that late, so it gets ten seconds.
  jackd -n "$server" -r -t 10000 -d dummy -r 48000 -p 256 > "$2/jackd.log" 2>&1 &
  jackd_pid=$!
  # A busy machine can take seconds to bring the server up, and a client that comes first fails
  # ("Failed to connect to audio system"). JACK 1 may come without jack_wait.
  if command -v jack_wait > /dev/null; then
    JACK_NO_START_SERVER=1 jack_wait -s "$server" -w -t 30 > /dev/null 2>&1 ||
      { echo "the JACK server did not start: $(tail -3 "$2/jackd.log")"; exit 1; }
  else
    sleep 2
  fi
}

stop_jack_server() {
  [ -n "$client_pid" ] && kill "$client_pid" 2> /dev/null
  [ -n "$jackd_pid" ] && kill "$jackd_pid" 2> /dev/null
  rm -rf "${shm:?}/$server"
}
