#!/usr/bin/env bash
# The native install as an integrator uses it: "cmake --install" into an empty prefix, then a host
# built against it twice, by CMake (find_package(joblist CONFIG), joblist::joblist) and by
# pkg-config (joblist.pc), from the prefix alone. Both must link libjoblist by its SONAME and, run
# on an example job list, write the CommandFile that the joblist command writes. find_package
# refuses a version of another major number.
#   check_native_install.sh BUILD_DIR SOURCE_DIR JOBLIST_COMMAND WORK_DIR VERSION
set -euo pipefail
build=$1 source=$2 joblist=$3 work=$4 version=$5
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
status=0
fail() { echo "FAILED: $*"; status=1; }

libdir=$(cd "$prefix" && echo lib/*/libjoblist.so.1 | xargs dirname)
for file in include/joblist.h include/joblist_com.h "$libdir/libjoblist.so.$version" \
    "$libdir/libjoblist.so.1" "$libdir/libjoblist.so" "$libdir/pkgconfig/joblist.pc" \
    "$libdir/cmake/joblist/joblistConfig.cmake" "$libdir/cmake/joblist/joblistConfigVersion.cmake"; do
    [ -e "$prefix/$file" ] || fail "the install lacks $file"
done
[ "$(readlink "$prefix/$libdir/libjoblist.so")" = libjoblist.so.1 ] ||
    fail "libjoblist.so does not link to libjoblist.so.1"

# shellcheck source=tests/package/example_panel.sh
. "$here/example_panel.sh"
example_run "$source" "$work/run"
(cd "$work/run" && "$joblist" --panel panel run jobs/shaft.job --name expected --mode select \
    --panel-tempdir >/dev/null 2>&1) || true
[ -s "$work/run/tmp/expected.in" ] || fail "the joblist command wrote no CommandFile"

# Runs a built host on the example; its CommandFile must be the command's.
check_host() {
    local what=$1 host=$2 name=$3
    local needed
    needed=$(readelf -d "$host" | sed -nE 's/.*\(NEEDED\).*\[(libjoblist[^]]*)\]/\1/p')
    [ "$needed" = libjoblist.so.1 ] || fail "$what: needs '$needed', not libjoblist.so.1"
    if ! (cd "$work/run" && env JOBLIST_WINDIR=panel "${@:4}" "$host" jobs/shaft.job "$name" \
        >"$name.out" 2>"$name.err"); then
        fail "$what: the host failed: $(cat "$work/run/$name.out" "$work/run/$name.err")"
    elif ! cmp -s "$work/run/tmp/expected.in" "$work/run/tmp/$name.in"; then
        fail "$what: its CommandFile differs from the joblist command's"
    else
        echo "ok: $what, linked to libjoblist.so.1, the command's CommandFile ($(cat "$work/run/$name.out"))"
    fi
}

flags="-std=c99 -Wall -Wextra -Werror -pedantic"
if cmake -S "$here/consumer" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_C_FLAGS="$flags" >"$work/cmake.log" 2>&1 &&
    cmake --build "$work/cmake" >>"$work/cmake.log" 2>&1; then
    check_host "CMake consumer" "$work/cmake/consumer" cmake
else
    fail "CMake consumer: $(cat "$work/cmake.log")"
fi
if cmake -S "$here/consumer" -B "$work/cmake-v2" -DCMAKE_PREFIX_PATH="$prefix" \
    -DJOBLIST_WANTED_VERSION=2 >"$work/cmake-v2.log" 2>&1; then
    fail "find_package(joblist 2) accepted version $version"
fi

export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
[ "$(pkg-config --modversion joblist)" = "$version" ] || fail "pkg-config --modversion joblist"
# shellcheck disable=SC2046,SC2086
if gcc $flags "$here/consumer/consumer.c" $(pkg-config --cflags --libs joblist) \
    -o "$work/pkg-config-consumer" 2>"$work/pkg-config.log"; then
    check_host "pkg-config consumer" "$work/pkg-config-consumer" pkgconfig \
        env LD_LIBRARY_PATH="$(pkg-config --variable=libdir joblist)"
else
    fail "pkg-config consumer: $(cat "$work/pkg-config.log")"
fi
exit $status
