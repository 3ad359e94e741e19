#!/usr/bin/env bash
# Holds libjoblist.so's dynamic symbols against the public headers: the four exports and the
# native COM functions declared JOBLIST_EXPORT, nothing else of any kind (functions, data, weak
# symbols of inline or template code); and its SONAME, the one the command and hosts load.
#   check_native_exports.sh LIBRARY INCLUDE_DIR SONAME
set -euo pipefail
library=$1 include=$2 soname=$3
status=0
expected=$(sed -nE 's/^JOBLIST_EXPORT [^(]*[ *]([A-Za-z0-9_]+)\(.*/\1/p' "$include/joblist.h" "$include/joblist_com.h" | sort -u)
actual=$(nm -D --defined-only "$library" | awk '{print $NF}' | sed 's/@.*//' | sort -u)
if [ "$expected" != "$actual" ]; then
    echo "exported symbols differ from the headers:"
    diff <(echo "$expected") <(echo "$actual") || true
    status=1
fi
actual_soname=$(readelf -d "$library" | sed -nE 's/.*\(SONAME\).*\[(.*)\]/\1/p')
if [ "$actual_soname" != "$soname" ]; then
    echo "SONAME '$actual_soname', not '$soname'"; status=1
fi
[ $status -eq 0 ] && echo "exports as declared: $(echo $actual | wc -w) symbols; SONAME $soname"
exit $status
