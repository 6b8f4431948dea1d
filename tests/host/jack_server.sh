# Sourced by the JACK tests: a JACK server on the dummy driver, of this run only (test runs side by
# side must not share a server), answering when the function returns, stopped with whatever the test
# started when the test ends, even by a signal (a timeout, Ctrl-C).
#   start_jack_server <work folder>   sets server and jackd_pid
# The test sets client_pid once it has started its client (the Standalone, jalv).
#
# JACK keeps every server's name in one registry of eight places per user, and frees the place of a
# server that ended without leaving it only when a server of the same name starts: the tests take
# their names from eight of their own, so a killed run's server cannot fill the registry for good.
start_jack_server() {
  shm="/dev/shm/jack-$(id -u)"
  # jackd1 keeps its metadata store under the default server's folder, even for a named server, and
  # crashes when a client connects while that folder is missing.
  mkdir -p "$shm/default"
  client_pid="" jackd_pid="" server=""
  trap stop_jack_server EXIT
  trap 'exit 1' HUP INT TERM
  for place in 0 1 2 3 4 5 6 7; do
    jack_server_answers "zorvjack$place" && continue # a test beside has it
    server="zorvjack$place"
    # A client late with a block is dropped after jackd1's half-second timeout; on a busy machine the
    # Standalone's first blocks can be that late, so it gets ten seconds.
    jackd -n "$server" -r -t 10000 -d dummy -r 48000 -p 256 > "$1/jackd.log" 2>&1 &
    jackd_pid=$!
    await_own_jack_server && return 0
    jackd_pid="" server=""
  done
  echo "no JACK server started: $(tail -3 "$1/jackd.log")"
  exit 1
}

jack_server_answers() {
  command -v jack_wait > /dev/null && [ "$(JACK_NO_START_SERVER=1 jack_wait -s "$1" -c 2> /dev/null)" = running ]
}

# A busy machine can take seconds to bring the server up, and a client that comes first fails ("Failed
# to connect to audio system"). A server whose name is still held (by a test beside, or by a server
# still ending) ends at once. JACK 1 may come without jack_wait. The wait is 30 s of the clock: each
# poll starts a JACK client, which on a loaded machine takes long enough to stretch a count of polls.
await_own_jack_server() {
  if ! command -v jack_wait > /dev/null; then
    sleep 2
    kill -0 "$jackd_pid" 2> /dev/null
    return
  fi
  deadline=$(($(date +%s) + 30))
  while [ "$(date +%s)" -lt "$deadline" ]; do
    kill -0 "$jackd_pid" 2> /dev/null || return 1
    # A server of a test beside, under the same name, can answer while ours is still ending.
    if jack_server_answers "$server"; then
      sleep 0.2
      kill -0 "$jackd_pid" 2> /dev/null
      return
    fi
    sleep 0.1
  done
  return 1
}

stop_jack_server() {
  [ -n "$client_pid" ] && kill "$client_pid" 2> /dev/null
  if [ -n "$jackd_pid" ]; then
    kill "$jackd_pid" 2> /dev/null
    # Its name is free for the next test only once it has left the registry.
    for _ in $(seq 1 50); do
      kill -0 "$jackd_pid" 2> /dev/null || break
      sleep 0.1
    done
  fi
  [ -n "$server" ] && rm -rf "${shm:?}/$server"
}
