#!/bin/sh
# zorv-setup on a disk that takes no more bytes: it exits non-zero and says what it could not write,
# and the settings written before are kept as they were. A full disk is stood in for by a file-size
# limit of zero (ulimit -f), which needs no mount and no root: every write fails, as on a full disk.
#   setup_full_disk.sh <zorv-setup> <work folder>
set -eu
setup=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
export XDG_DATA_HOME="$work/data"
"$setup" --library "$work/library" > /dev/null
info="$XDG_DATA_HOME/Norvox/ZORV/Configs/com.norvox.ZORV.inst.plist"
cp "$info" "$work/inst-before.plist"

for run in "--library $work/elsewhere" ""; do
    [ -z "$run" ] && rm -rf "$XDG_DATA_HOME"
    # The limit's signal is ignored so that a write fails with an error, as a full disk's does; what
    # the setup says goes through a pipe, which the limit does not stop.
    { (trap '' XFSZ; ulimit -f 0; exec "$setup" $run) 2>&1; echo "exit status $?"; } | cat > "$work/out.txt"
    ! grep -qx "exit status 0" "$work/out.txt" || { echo "zorv-setup $run exited 0 on a full disk:"; cat "$work/out.txt"; exit 1; }
    grep -q "^zorv-setup: .*\(cannot write\|Could not save\)" "$work/out.txt" || {
        echo "zorv-setup $run did not say what it could not write:"; cat "$work/out.txt"; exit 1; }
    [ -n "$run" ] && { cmp -s "$info" "$work/inst-before.plist" || { echo "the settings changed on a failed write"; exit 1; }; }
done
echo "zorv-setup on a full disk exits non-zero, says why and keeps the settings it had"
