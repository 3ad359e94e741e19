#!/usr/bin/env bash
# Holds libjoblist.so's dynamic symbols against the public headers: the four exports and the
# native COM functions declared JOBLIST_EXPORT, nothing else.
set -euo pipefail
library=$1 include=$2
expected=$(sed -nE 's/^JOBLIST_EXPORT [^(]*[ *]([A-Za-z0-9_]+)\(.*/\1/p' "$include/joblist.h" "$include/joblist_com.h" | sort -u)
actual=$(nm -D --defined-only "$library" | awk '$2 ~ /^[TW]$/ {print $3}' | sort -u)
if [ "$expected" != "$actual" ]; then
    echo "exported symbols differ from the headers:"
    diff <(echo "$expected") <(echo "$actual") || true
    exit 1
fi
echo "exports as declared: $(echo $actual | wc -w) symbols"
