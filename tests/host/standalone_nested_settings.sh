#!/bin/sh
# A Standalone settings file nested far deeper than any of ours (which the framework's recursive
# parser would read at start, on the main thread): the Standalone puts it aside, says so, starts with
# its defaults and ends cleanly on SIGTERM.
#   standalone_nested_settings.sh <Standalone executable> <work folder>
set -eu
standalone=$1 work=$2
rm -rf "$work" && mkdir -p "$work/home/.config"
export HOME="$work/home"
echo 'pcm.!default { type null }' > "$HOME/.asoundrc"
settings="$HOME/.config/Kestro Zorv.settings"
awk 'BEGIN { printf "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>";
             for (i = 0; i < 100000; i++) printf "<a>"; for (i = 0; i < 100000; i++) printf "</a>";
             print "</PROPERTIES>" }' > "$settings"
cp "$settings" "$work/nested.settings"

timeout 60 xvfb-run -a sh -c 'echo $$ > "$0/pid"; exec "$1"' "$work" "$standalone" > "$work/standalone.log" 2>&1 &
client_pid=$!
refused=""
for _ in $(seq 1 80); do
  if grep -q "^Settings file refused, the application starts with its defaults: $settings is nested deeper than 256 levels; it is kept as $settings.refused" "$work/standalone.log"; then
    refused=yes
    break
  fi
  kill -0 "$client_pid" 2> /dev/null || break
  sleep 0.25
done
[ -n "$refused" ] || { echo "the Standalone did not say it refused its settings file:"; tail -5 "$work/standalone.log"; exit 1; }
cmp -s "$settings.refused" "$work/nested.settings" || { echo "the refused settings file was not kept as it was"; exit 1; }
sleep 1
kill -TERM "$(cat "$work/pid")"
status=0
wait "$client_pid" || status=$?
[ "$status" -eq 0 ] || { echo "the Standalone ended with status $status:"; tail -5 "$work/standalone.log"; exit 1; }
echo "the Standalone put its nested settings file aside, said so, and ran until SIGTERM"
