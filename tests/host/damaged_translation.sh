#!/bin/sh
# A translation table full of over-long UTF-8 forms (as an editor saving in another encoding, or a
# damaged disk, leaves one) in the product folder: the built plug-in says it refused the table, and
# plays, in English.
#   damaged_translation.sh <zorv-render> <plug-in bundle> <zorv-setup> <zorv-makelib> <work folder>
set -eu
render=$1 plugin=$2 setup=$3 makelib=$4 work=$5
rm -rf "$work" && mkdir -p "$work/home"
export HOME="$work/home" XDG_DATA_HOME="$work/data"
"$setup" --library "$work/library" > /dev/null
"$makelib" --tagged --sets ZORVNk,ZORVCm "$work/library" > /dev/null

# "countries" starts the header that the framework's reader copied past its end; then 50,000 times
# U+078C spelt in three bytes instead of two.
table="$XDG_DATA_HOME/Norvox/ZORV/Localisation/Translation_EN.txt"
[ -d "$(dirname "$table")" ] || { echo "no localisation folder at $(dirname "$table")"; exit 1; }
{
    printf '\ncountries: x\n'
    i=0
    while [ $i -lt 500 ]; do
        printf '\340\236\214%.0s' $(seq 1 100)
        i=$((i + 1))
    done
} > "$table"
[ "$(wc -c < "$table")" -eq 150014 ] || { echo "the table has $(wc -c < "$table") bytes"; exit 1; }

# One half-second note at 120 bpm.
printf 'MThd\000\000\000\006\000\000\000\001\001\340' > "$work/tiny.mid"
printf 'MTrk\000\000\000\024\000\377\121\003\007\241\040\000\220\074\144\203\140\200\074\100\000\377\057\000' >> "$work/tiny.mid"

status=0
"$render" --plugin "$plugin" --midi "$work/tiny.mid" --out "$work/tiny.wav" --tail 0.5 > "$work/out.txt" \
    2> "$work/errors.txt" || status=$?
[ "$status" -eq 0 ] || { echo "zorv-render ended with $status:"; cat "$work/out.txt" "$work/errors.txt"; exit 1; }
grep -q "Translation table refused, the interface stays in English: $table is not UTF-8 text" \
    "$work/out.txt" "$work/errors.txt" || { echo "no refusal was printed:"; cat "$work/out.txt" "$work/errors.txt"; exit 1; }
peak=$(sed -n 's/^Peak \(.*\) dBFS.*/\1/p' "$work/out.txt")
[ -n "$peak" ] && awk -v p="$peak" 'BEGIN { exit !(p > -60) }' || {
    echo "the note did not sound (peak ${peak:-none} dBFS):"; cat "$work/out.txt"; exit 1; }
echo "the damaged table is refused with its reason and the plug-in plays (peak $peak dBFS)"
