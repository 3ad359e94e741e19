#!/usr/bin/env bash
# The Win32 package as an integrator gets it: unpacked into an empty folder, its sample host is
# built from the package alone (header and GNU import library, warnings as errors), must import
# the DLL's plain export names, and run under Wine on the example job lists must write the same
# CommandFile bytes as the native library run by the joblist command on the same files.
#   check_package.sh ZIP SOURCE_DIR JOBLIST_COMMAND WORK_DIR WINE_PREFIX
set -euo pipefail
zip=$1 source=$2 joblist=$3 work=$4 prefix=$5
rm -rf "$work"
mkdir -p "$work/package"
unzip -q "$zip" -d "$work/package"
package=$work/package

# Build from the package's contents only, as its guide says.
(cd "$package/sample" && i686-w64-mingw32-gcc -std=c99 -Wall -Wextra -Werror -pedantic \
    -I../include host.c -L../lib -ljoblist -lole32 -o "$work/host.exe")
imports=$(i686-w64-mingw32-objdump -p "$work/host.exe" |
    awk '/DLL Name: joblist.dll/ {on=1; next} /DLL Name:/ {on=0} on && NF == 3 && $2 ~ /^[0-9]+$/ {print $3}' | sort)
expected_imports=$(printf '%s\n' InterpretJob | sort)
if [ "$imports" != "$expected_imports" ]; then
    echo "the sample host does not import InterpretJob from joblist.dll by its plain name:"
    echo "$imports"
    exit 1
fi

# The example panel with its temporary folder below each run's folder.
setup() {
    local run=$1
    mkdir -p "$run/panel" "$run/tmp"
    cp -r "$source/examples/drive" "$source/examples/jobs" "$run/"
    cp "$source"/examples/panel/* "$run/panel/"
    sed -i 's/^TempDir=.*/TempDir=tmp/' "$run/panel/tav.ini"
}
setup "$work/native"
setup "$work/wine"
cp "$package/bin/joblist.dll" "$work/host.exe" "$work/wine/"

export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -d "$prefix/drive_c/windows" ]; then
    wineboot -i >/dev/null 2>&1
    wineserver -w
fi
# The DLL finds its profile files by bare name, in the Windows folder.
cp "$work/wine/panel"/* "$prefix/drive_c/windows/"

status=0
for run in "shaft.job shaft 2 select" "cleanup.job cleanup 3 unload"; do
    read -r job name mode mode_word <<<"$run"
    (cd "$work/native" && "$joblist" --panel panel --drive drive run "jobs/$job" --name "$name" \
        --mode "$mode_word" >/dev/null 2>"$name.native.err") || true
    (cd "$work/wine" && wine host.exe "jobs\\$job" drive "$name" "$mode" >"$name.out" \
        2>"$name.err") || { echo "$job: the sample host failed:"; cat "$work/wine/$name.err"; status=1; continue; }
    native_file=$work/native/tmp/$name.in wine_file=$work/wine/tmp/$name.in
    if [ ! -s "$native_file" ] || ! grep -q 'JOBLIST: ' "$native_file"; then
        echo "$job: the native run wrote no commands"; cat "$work/native/$name.native.err"; status=1
    elif ! cmp -s "$native_file" "$wine_file"; then
        echo "$job: the CommandFile under Wine differs from the native one:"
        diff <(cat -A "$native_file") <(cat -A "$wine_file") || true
        status=1
    elif ! diff <(tr -d "\r" <"$native_file") <(tr -d "\r" <"$work/wine/$name.out") >/dev/null; then
        echo "$job: the sample host printed something else than its CommandFile"; status=1
    else
        echo "$job: $(wc -l <"$wine_file") commands, the same as natively"
    fi
done
exit $status
