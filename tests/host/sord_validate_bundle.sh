#!/bin/sh
# lv2_validate reads the bundle's Turtle against LV2's own schema bundles only (another installed
# plug-in's errors are not ours), and finds no error: in particular no lv2:portProperty (toggled,
# enumeration) on a parameter, which the schema defines for ports only.
set -eu
bundle=$1
report=$(lv2_validate "$bundle"/*.ttl 2>&1) || true
if printf '%s\n' "$report" | grep -q '^error:' || ! printf '%s\n' "$report" | grep -q '^Found 0 errors'; then
  printf '%s\n' "$report" | head -40
  exit 1
fi
echo "lv2_validate: $(printf '%s\n' "$report" | tail -1)"
