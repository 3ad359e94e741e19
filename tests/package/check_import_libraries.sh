#!/usr/bin/env bash
# Both import libraries of joblist.dll: their symbols are the decorated names of the header's
# stdcall declarations, and a host linked against them imports the DLL's plain export names.
#   check_import_libraries.sh LIBRARY_DIR WORK_DIR   (LIBRARY_DIR holds libjoblist.dll.a, joblist.lib)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lib=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
status=0
fail() { echo "FAILED: $*"; status=1; }
decorated=(_InterpretJob@28 _ScanJobForSelects@16 _WpSavMergeFiles@4 _DO_INT3@0)
plain_imports=$(printf '%s\n' '?DO_INT3@@YGXXZ' InterpretJob ScanJobForSelects WpSavMergeFiles | sort)

# GNU: every decorated name and its __imp_ pointer.
gnu_symbols=$(i686-w64-mingw32-nm "$lib/libjoblist.dll.a" 2>/dev/null | awk 'NF == 3 {print $3}')
for name in "${decorated[@]}"; do
    grep -qxF "$name" <<<"$gnu_symbols" || fail "libjoblist.dll.a lacks $name"
    grep -qxF "__imp_$name" <<<"$gnu_symbols" || fail "libjoblist.dll.a lacks __imp_$name"
done

# Microsoft: the same symbols; the stdcall ones import their undecorated name.
msvc_symbols=$(llvm-nm "$lib/joblist.lib" 2>/dev/null | awk 'NF >= 2 {print $NF}')
for name in "${decorated[@]}"; do
    grep -qxF "$name" <<<"$msvc_symbols" || fail "joblist.lib lacks $name"
    grep -qxF "__imp_$name" <<<"$msvc_symbols" || fail "joblist.lib lacks __imp_$name"
done
members=$(llvm-readobj "$lib/joblist.lib")
for name in _InterpretJob@28 _ScanJobForSelects@16 _WpSavMergeFiles@4; do
    grep -B1 -A2 "Symbol: __imp_$name\$" <<<"$members" | grep -q 'Name type: undecorate' ||
        fail "joblist.lib does not import $name by its undecorated name"
done

# Links: the import tables of the linked programs name exactly the plain exports.
i686-w64-mingw32-gcc -std=c99 -Wall -Wextra -Werror -I"$here/../../include" "$here/header_c.c" \
    "$here/header_c_second.c" -o "$work/gnu_host.exe" -L"$lib" -ljoblist ||
    fail "a C host does not link against libjoblist.dll.a"
if [ -f "$work/gnu_host.exe" ]; then
    gnu_imports=$(i686-w64-mingw32-objdump -p "$work/gnu_host.exe" |
        awk '/DLL Name: joblist.dll/ {on=1; next} /DLL Name:/ {on=0} on && NF == 3 && $2 ~ /^[0-9]+$/ {print $3}' | sort)
    [ "$gnu_imports" = "$plain_imports" ] || fail "GNU-linked host imports: $gnu_imports"
fi
clang --target=i686-pc-windows-msvc -O1 -c "$here/msvc_link.c" -o "$work/msvc_host.obj"
# /safeseh stays on (lld-link's default for x86): every member must be SafeSEH-compatible.
lld-link /nologo /nodefaultlib /entry:Start /subsystem:console /machine:x86 "$work/msvc_host.obj" \
    "$lib/joblist.lib" /out:"$work/msvc_host.exe" || fail "a host does not link against joblist.lib"
if [ -f "$work/msvc_host.exe" ]; then
    msvc_imports=$(llvm-readobj --coff-imports "$work/msvc_host.exe" |
        sed -nE 's/^ *Symbol: (.*) \([0-9]+\)$/\1/p' | sort)
    [ "$msvc_imports" = "$plain_imports" ] || fail "lld-linked host imports: $msvc_imports"
fi
[ $status -eq 0 ] && echo "import libraries: decorated symbols, plain imports, both link"
exit $status
