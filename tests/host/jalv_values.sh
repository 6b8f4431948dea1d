#!/bin/sh
# Console jalv, a real LV2 host, shows the parameters' real values: it prints every control when it
# starts, so it shows a new instance's defaults (0 was all it showed before the parameters became
# control ports), and after loading a saved session the session's values. lv2_probe, a host on
# lilv as jalv is, saves the session.
#   jalv_values.sh <lv2_probe> <LV2 folder> <plug-in URI> <work folder>
set -eu
probe=$1 lv2_folder=$2 uri=$3 work=$4

rm -rf "$work" && mkdir -p "$work/home"
export HOME="$work/home" LV2_PATH="$lv2_folder"
fail() {
    echo "$1"
    exit 1
}

. "$(cd "$(dirname "$0")" && pwd)/jack_server.sh"
start_jack_server "$work"

"$probe" "$lv2_folder/ZORV.lv2" "$uri" save "$work/session" p002=0.25 p003=-40 p206=3 > "$work/probe.log" 2>&1 ||
    fail "lv2_probe did not save the session: $(tail -3 "$work/probe.log")"

# jalv prints the controls once it runs and ends at the end of its input.
run_jalv() {
    log=$1
    shift
    JACK_DEFAULT_SERVER="$server" jalv -x -n "values$$" "$@" "$uri" < /dev/null > "$log" 2>&1 ||
        fail "jalv failed: $(tail -3 "$log")"
}
expect() {
    log=$1
    shift
    for line in "$@"; do
        grep -qxF "$line" "$log" || fail "jalv does not show '$line' ($(basename "$log")): $(grep -E '^p00[0-3] = ' "$log" | tr '\n' ' ')"
    done
}
run_jalv "$work/new.log"
expect "$work/new.log" "p000 = 0.600000" "p002 = 0.900000" "p003 = 0.000000" "p206 = 0.000000" "p324 = 50.000000"
run_jalv "$work/session.log" -l "$work/session"
expect "$work/session.log" "p000 = 0.600000" "p002 = 0.250000" "p003 = -40.000000" "p206 = 3.000000" "p324 = 50.000000"
echo "jalv shows the real values of a new instance and of a loaded session"
