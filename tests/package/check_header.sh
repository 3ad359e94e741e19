#!/usr/bin/env bash
# The public header as C (C99, C11, C17) and C++ (C++11, C++17), natively (gcc, clang) and with
# mingw, with warnings as errors and -pedantic; the native gcc programs run, the C one linked
# against the library with a second file including the header. The mingw programs are linked against the GNU
# import library, which must resolve every export the header declares.
#   check_header.sh INCLUDE_DIR NATIVE_LIBRARY_DIR WIN32_LIBRARY_DIR WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
include=$1 native_lib=$2 win32_lib=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
flags=(-Wall -Wextra -Werror -pedantic -I"$include")
c_sources=("$here/header_c.c" "$here/header_c_second.c")
status=0
run() {
    local what=$1; shift
    if ! "$@"; then echo "FAILED: $what"; status=1; else echo "ok: $what"; fi
}
for std in c99 c11 c17; do
    run "gcc -std=$std" gcc -std=$std "${flags[@]}" "${c_sources[@]}" -o "$work/c_$std" \
        -L"$native_lib" -ljoblist -Wl,-rpath,"$native_lib"
    run "gcc -std=$std program" env JOBLIST_WINDIR="$work" "$work/c_$std"
    run "mingw gcc -std=$std" i686-w64-mingw32-gcc -std=$std "${flags[@]}" "${c_sources[@]}" \
        -o "$work/c_$std.exe" -L"$win32_lib" -ljoblist
done
for std in c99 c11; do
    run "clang -std=$std" clang -std=$std "${flags[@]}" -c "$here/header_c.c" -o "$work/clang_$std.o"
done
for std in c++11 c++17; do
    run "g++ -std=$std" g++ -std=$std "${flags[@]}" "$here/header_cpp.cpp" -o "$work/cpp_$std"
    run "g++ -std=$std program" "$work/cpp_$std"
    run "clang++ -std=$std" clang++ -std=$std "${flags[@]}" -c "$here/header_cpp.cpp" \
        -o "$work/clang_cpp_$std.o"
    run "mingw g++ -std=$std" i686-w64-mingw32-g++ -std=$std "${flags[@]}" "$here/header_cpp.cpp" \
        -o "$work/cpp_$std.exe"
done
exit $status
