#!/bin/sh
# Runs the zorv-render executable itself: --info on the built plug-in, a render of a tiny MIDI file
# (one half-second note at 120 bpm) into a WAV file, and a render that holds the sustain and the
# palm-mute key switches together and saves the state and the MIDI out.
#   render_cli.sh <zorv-render> <plug-in bundle> <VST2 plug-in> <work folder>
set -eu
render="$1"
plugin="$2"
vst2="$3"
work="$4"
rm -rf "$work"
mkdir -p "$work"

# Format 0, 480 ticks per quarter: tempo 120, note on at 0, note off 480 ticks later, end of track.
printf 'MThd\000\000\000\006\000\000\000\001\001\340' > "$work/tiny.mid"
printf 'MTrk\000\000\000\024\000\377\121\003\007\241\040\000\220\074\144\203\140\200\074\100\000\377\057\000' >> "$work/tiny.mid"

info=$("$render" --plugin "$plugin" --info)
for line in "name: Kestro Zorv" "inputs: 2" "outputs: 2" "accepts MIDI: yes" "produces MIDI: yes"; do
    printf '%s\n' "$info" | grep -qx "$line" || { echo "--info lacks \"$line\":"; printf '%s\n' "$info"; exit 1; }
done

# No library is installed here: a render still writes its file, and ends with status 3.
status=0
"$render" --plugin "$plugin" --midi "$work/tiny.mid" --out "$work/tiny.wav" --rate 48000 --tail 1 > "$work/tiny.txt" \
    2> "$work/tiny-errors.txt" || status=$?
[ "$status" -eq 3 ] || { echo "a render without its sample library ended with status $status"; exit 1; }
grep -q "^zorv-render: the plug-in did not load its sample library" "$work/tiny-errors.txt" || {
    echo "no word of the missing library:"; cat "$work/tiny-errors.txt"; exit 1; }
grep -q "^Peak .* dBFS" "$work/tiny.txt" || { echo "no peak level reported:"; cat "$work/tiny.txt"; exit 1; }
# No library is installed here: the plug-in says why it is silent, and the host warns of the silence.
grep -q "^Sample library not loaded (InstDir Read Error; 7; ): no library folder (InstDir) in .*inst" "$work/tiny.txt" || {
    echo "the plug-in's load status is not shown:"; cat "$work/tiny.txt"; exit 1; }
grep -q "^Warning: the output stays below -120 dBFS" "$work/tiny-errors.txt" || {
    echo "no warning of a silent render:"; cat "$work/tiny-errors.txt"; exit 1; }
# 1.5 s of 24-bit stereo at 48 kHz, plus the header.
size=$(wc -c < "$work/tiny.wav")
[ "$size" -gt 432000 ] && [ "$size" -lt 433000 ] || { echo "tiny.wav has $size bytes"; exit 1; }

# The renders below need no sound: status 3 (no library here) is theirs.
render_without_library() {
    "$render" "$@" || [ $? -eq 3 ]
}

# Parameters in their own units, by name (any case) or index, converted by the plug-in itself; an
# automation file; and clear refusals.
render_without_library --plugin "$plugin" --midi "$work/tiny.mid" --out "$work/param.wav" --tail 0 \
    --param "M-Master Vol=0.25" --param "m-doubling wid=20" --param "3=-40" --param "M-Doubling Tog=true" \
    > "$work/param.txt" 2> /dev/null
for line in "M-Master Vol = 0.25" "M-Doubling Wid = 20" "M-Pan = -40" "M-Doubling Tog = On"; do
    grep -q "^$line" "$work/param.txt" || { echo "--param did not set \"$line\":"; cat "$work/param.txt"; exit 1; }
done
printf '# master down half-way\nM-Master Vol 0.5 0.1\n2 0.75 1.5\n' > "$work/automation.txt"
render_without_library --plugin "$plugin" --midi "$work/tiny.mid" --out "$work/auto.wav" --tail 0 \
    --automation "$work/automation.txt" --save-state "$work/auto.state" > /dev/null 2>&1 ||
    { echo "an automation file was refused"; exit 1; }
printf 'M-Master Vol 0.5\n' > "$work/bad-automation.txt"
printf 'M-Master Vol 0.5 0.1\n\300\257\n' > "$work/overlong-automation.txt"
for args in "--param Nonsense=1" "--param 99999=1" "--param M-Master Vol" "--automation $work/bad-automation.txt" \
            "--automation $work/overlong-automation.txt" "--param 9=maybe"; do
    # shellcheck disable=SC2086
    if "$render" --plugin "$plugin" --midi "$work/tiny.mid" --out "$work/bad.wav" $args > /dev/null 2> "$work/bad.txt"; then
        echo "accepted: $args"; exit 1
    fi
    grep -q "^zorv-render: " "$work/bad.txt" || { echo "no reason given for $args:"; cat "$work/bad.txt"; exit 1; }
done
if "$render" --plugin "$vst2" --midi "$work/tiny.mid" --out "$work/bad.wav" --param "2=0.25" 2> "$work/vst2.txt" > /dev/null; then
    echo "the VST2 build took a value it cannot convert"; exit 1
fi
grep -q "use the VST3 or LV2 build" "$work/vst2.txt" || { echo "unclear VST2 refusal:"; cat "$work/vst2.txt"; exit 1; }

# Keys 24 and 26 (sustain, palm mute) pressed together and released half a second later. A VST2
# state is the plug-in's own framed XML, so the saved file shows the articulation as text.
printf 'MThd\000\000\000\006\000\000\000\001\001\340' > "$work/keys.mid"
printf 'MTrk\000\000\000\034\000\377\121\003\007\241\040\000\220\030\144\000\220\032\144' >> "$work/keys.mid"
printf '\203\140\200\030\100\000\200\032\100\000\377\057\000' >> "$work/keys.mid"
render_without_library --plugin "$vst2" --midi "$work/keys.mid" --out "$work/keys.wav" --tail 0.1 \
    --save-state "$work/keys-state.xml" --midi-out "$work/keys-midi.txt"
grep -aq '<Articulation Value="Sus&amp;PM"/>' "$work/keys-state.xml" || {
    echo "the saved state lacks the articulation of both key switches:"; head -c 400 "$work/keys-state.xml" | tr -cd '[:print:]\n'; exit 1; }
[ -f "$work/keys-midi.txt" ] || { echo "no MIDI out log was written"; exit 1; }

if "$render" --plugin "$plugin" --midi "$work/missing.mid" --out "$work/missing.wav" 2> "$work/error.txt"; then
    echo "a missing MIDI file was reported as success"
    exit 1
fi
grep -q "cannot read MIDI file" "$work/error.txt" || { echo "unclear error:"; cat "$work/error.txt"; exit 1; }
echo "zorv-render describes and renders the plug-in and saves what the keys switched"
