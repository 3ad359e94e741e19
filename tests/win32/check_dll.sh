#!/usr/bin/env bash
# Holds the built joblist.dll against joblist.def and the public header: exactly the listed exports
# at their ordinals, each declared in the header, and imports from system DLLs only.
set -euo pipefail
dll=$1 def=$2 header=$3
objdump=$(command -v i686-w64-mingw32-objdump || command -v objdump)
dump=$("$objdump" -p "$dll")
status=0

# "ordinal name" pairs from the DLL's export table.
actual=$(awk '/^\[Ordinal\/Name Pointer\] Table/ {on=1; next} on && /^\t\[/ {print} on && /^$/ {exit}' <<<"$dump" |
    sed -E 's/^\s*\[\s*([0-9]+)\]\s+(.*)$/\1 \2/' | awk '{print $1+1, $2}' | sort)
expected=$(sed -nE 's/^\s*"?([^" =]+)"?\s*=.*@([0-9]+)\s*$/\2 \1/p' "$def" | sort)
if [ "$actual" != "$expected" ]; then
    echo "exports differ from $def:"; diff <(echo "$expected") <(echo "$actual") || true; status=1
fi
for name in InterpretJob ScanJobForSelects WpSavMergeFiles DO_INT3; do
    grep -q -E "JOBLIST_CALL $name\(" "$header" || { echo "$name is not declared in the header"; status=1; }
done

allowed='^(KERNEL32|USER32|OLE32|OLEAUT32|msvcrt|ADVAPI32)\.dll$'
while read -r name; do
    if ! grep -qiE "$allowed" <<<"$name"; then echo "imports a non-system DLL: $name"; status=1; fi
done < <(sed -nE 's/^\s*DLL Name: (.*)$/\1/p' <<<"$dump")

[ $status -eq 0 ] && echo "exports and imports as listed"
exit $status
