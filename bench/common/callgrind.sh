# Sourced by the instruction counts (bench/*/instructions.sh): a scratch folder that goes when the
# script ends, and callgrind_cases, which runs a bench under valgrind's callgrind, collecting only
# inside the functions named, and leaves one count file per dumped case ($scratch/out.N) and the
# bench's output in $scratch/cases.
#
#   callgrind_cases 'Function(*' ... -- bench arguments...
command -v valgrind > /dev/null || { echo "$(basename "$0"): valgrind is not installed" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

callgrind_cases() {
    local toggles=()
    while [ "$1" != -- ]; do
        toggles+=("--toggle-collect=$1")
        shift
    done
    shift
    valgrind --tool=callgrind --callgrind-out-file="$scratch/out" --collect-atstart=no "${toggles[@]}" \
        "$@" > "$scratch/cases" 2> "$scratch/log" || { cat "$scratch/log" >&2; exit 1; }
}

# The instructions counted in a case's file.
case_instructions() {
    awk '/^(summary|totals):/ { print $2; exit }' "$scratch/out.$1"
}
