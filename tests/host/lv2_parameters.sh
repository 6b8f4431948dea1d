#!/bin/sh
# What an LV2 host built on lilv shows of the bundle's parameters, one input control port each
# (lv2_probe is such a host): the order it lists them in, their ranges, units, switches and choices,
# and the values it shows right after creating the plug-in and after reloading a saved session.
#   lv2_parameters.sh <lv2_probe> <bundle> <plug-in URI>
set -eu
probe=$1 bundle=$2 uri=$3

parameters=$("$probe" "$bundle" "$uri" parameters)
fail() {
    echo "$1"
    exit 1
}

# Hosts list control ports by index; they come in the plug-in's own (id) order.
[ "$(printf '%s\n' "$parameters" | wc -l)" -eq 325 ] || fail "lilv does not list 325 parameters"
expected_order=$(seq -f 'p%03g' 0 324)
[ "$(printf '%s\n' "$parameters" | cut -f1)" = "$expected_order" ] ||
    fail "parameters out of index order: $(printf '%s\n' "$parameters" | cut -f1-2 | head -12 | tr '\n' ' ')"
[ "$(printf '%s\n' "$parameters" | sed -n 4p | cut -f2)" = "M-Pan" ] || fail "the fourth parameter is not M-Pan"

# symbol, name, default, minimum, maximum, unit, kind (toggled, enumeration), scale points (real values).
while IFS='|' read -r row; do
    printf '%s\n' "$parameters" | grep -qxF "$row" || {
        echo "lilv shows:"
        printf '%s\n' "$parameters" | grep "^${row%%	*}	"
        fail "instead of: $row"
    }
done <<ROWS
p002	M-Master Vol	0.9	0	2	-	-	-
p003	M-Pan	0	-100	100	-	-	-
p008	M-Doubling Wid	15	10	50	ms	-	-
p009	M-Doubling Tog	0	0	1	-	toggled	0=Off,1=On
p019	S-Strum T Mode	0	0	1	-	enumeration	0=0,1=1
p083	FX-EQ-Freq1	1000	20	20000	hz	-	-
p206	AMP-Type-Index	0	0	5	-	enumeration	0=57 Tweed,1=65 Twang,2=Jazz 120,3=Lead 800,4=Metal Treble,5=Mesa Double
p132	FX-Delay-Grid	4	0	17	-	enumeration	0=1/1,1=1/2,2=1/4,3=1/8,4=1/16,5=1/32,6=1/1T,7=1/2T,8=1/4T,9=1/8T,10=1/16T,11=1/32T,12=1/1D,13=1/2D,14=1/4D,15=1/8D,16=1/16D,17=1/32D
p308	Play Mode	0	0	2	-	enumeration	0=Normal,1=Keyboard,2=Solo
p039	R-Insert Vel	80	1	127	-	integer	-
p200	FX-Reverb-PreDelay	0	0	500	ms	integer	-
p300	Str 6 Tuner	0	-2	0	semitone12TET	enumeration	-2=-2,-1=-1,0=0
p323	M-Sustain DB	0	-99	0	db	-	-
p324	M-Release Time	50	50	9000	ms	-	-
ROWS

# A menu is for choices: no port offers more than 24 entries, and numbers with more than a dozen
# values are stepped sliders (lv2:integer), not menus.
longest=$(printf '%s\n' "$parameters" | awk -F'\t' '$8 != "-" { n = split($8, points, ","); if (n > most) most = n } END { print most + 0 }')
[ "$longest" -le 24 ] || fail "a port offers $longest scale points"

# The values: the plug-in reports real ones from creation on; the host shows its ports, and after a
# reload (ports and the plug-in's state restored) the plug-in holds every value the host shows.
values=$("$probe" "$bundle" "$uri" values p002=1.5 p003=-40)
for line in "first p000 0.6" "first p002 0.9" "first p008 15" "first p324 50" \
            "shown first p002 1.5" "shown first p003 -40" "shown first p324 50" \
            "reloaded p000 0.6" "reloaded p002 1.5" "reloaded p003 -40" "reloaded p324 50" \
            "shown reloaded p002 1.5" "shown reloaded p003 -40"; do
    printf '%s\n' "$values" | grep -qxF "$line" || {
        printf '%s\n' "$values" | grep -E "^(shown )?(first|reloaded) p00[0-3] " || true
        fail "not so: $line"
    }
done
[ "$(printf '%s\n' "$values" | grep -c '^first ')" -eq 325 ] || fail "the host is not told every value at creation"
held=$(printf '%s\n' "$values" | sed -n 's/^reloaded //p')
shown=$(printf '%s\n' "$values" | sed -n 's/^shown reloaded //p')
[ "$(printf '%s\n' "$shown" | wc -l)" -eq 325 ] || fail "the host does not show 325 values"
[ "$held" = "$shown" ] || fail "after a reload the plug-in holds other values than the host shows"
echo "lilv lists the parameters as ports in id order with units, switches and choices, and shows real values"
