#!/bin/sh
# sord_validate reads the bundle's Turtle against the LV2 schemas that lv2-dev installs.
# Two kinds of report come from the framework's generated manifest, not from us, and are accepted:
# doap:maintainer/doap:release on the plug-in (the schema does not infer that an lv2:Plugin is a
# doap:Project) and the "Program" state key of its default preset, which no schema defines.
set -eu
bundle=$1
report=$(sord_validate $(find /usr/lib/lv2 -name '*.ttl') "$bundle"/*.ttl 2>&1) || true
errors=$(printf '%s\n' "$report" | awk '
  /^error:/ { if (block != "") print block; block = $0; next }
  /^       / { block = block " " $1; next }
  END { if (block != "") print block }' |
  grep -v 'Subject not in domain <http://usefulinc.com/ns/doap#Project> .*doap#\(maintainer\|release\)' |
  grep -v ':Program' || true)
if [ -n "$errors" ]; then
  printf '%s\n' "$errors"
  exit 1
fi
printf '%s\n' "$report" | tail -1
