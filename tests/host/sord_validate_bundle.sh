#!/bin/sh
# lv2_validate reads the bundle's Turtle against LV2's own schema bundles only
# (another installed plug-in's errors are not ours). One kind of report is expected and accepted:
# JUCE's wrapper marks switches and choices among the parameters with lv2:portProperty (toggled,
# enumeration), which the schema defines for ports only; LV2 has no other term for them.
set -eu
bundle=$1
report=$(lv2_validate "$bundle"/*.ttl 2>&1) || true
errors=$(printf '%s\n' "$report" | awk '
  /^error:/ { if (block != "") print block; block = $0; next }
  /^       / { block = block " " $1; next }
  END { if (block != "") print block }' |
  grep -v '^error: Subject not in domain <http://lv2plug.in/ns/lv2core#Port> http://kestro-zorv.example.org/plugins/zorv:p[0-9]\{3\} http://lv2plug.in/ns/lv2core#portProperty ' || true)
if [ -n "$errors" ]; then
  printf '%s\n' "$errors"
  exit 1
fi
printf '%s\n' "$report" | grep -q '^Found [0-9]* errors' || { printf '%s\n' "$report"; exit 1; }
echo "lv2_validate: no errors beyond the accepted lv2:portProperty on switch and choice parameters ($(printf '%s\n' "$report" | tail -1))"
