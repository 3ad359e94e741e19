#!/usr/bin/env bash
# The Win32 package as an integrator gets it, unpacked into an empty folder:
#   - its sample host is built from the package alone three ways: by hand against the header and
#     the GNU import library, with the flags of joblist.pc, and with CMake (sample/CMakeLists.txt
#     over the package's joblist::joblist, with this build's toolchain), which copies the DLL
#     beside it; each must import the DLL's plain export names and, run under Wine on the example
#     job lists, write the same CommandFile bytes as the native library run by the joblist command
#     on the same files;
#   - the package's joblist.exe imports only system DLLs and runs from bin/ alone: it shows the
#     version resource of the DLL beside it, and its run of an example writes the native
#     CommandFile;
#   - the shipped DLL carries no debug sections but a CodeView entry naming the shipped PDB by its
#     GUID and age, whose line records map the exports to their source lines; the DLL and
#     joblist.exe carry version resources of the project version.
#   check_package.sh ZIP SOURCE_DIR JOBLIST_COMMAND WORK_DIR WINE_PREFIX VERSION
set -euo pipefail
zip=$1 source=$2 joblist=$3 work=$4 prefix=$5 version=$6
rm -rf "$work"
mkdir -p "$work/package"
unzip -q "$zip" -d "$work/package"
package=$work/package
dll=$package/bin/joblist.dll pdb=$package/bin/joblist.pdb

# Debug information: none in the DLL; its debug directory names joblist.pdb with the GUID and age
# that the PDB's info stream holds.
if i686-w64-mingw32-objdump -h "$dll" | grep -q ' \.debug_'; then
    echo "the shipped DLL still holds debug sections"; exit 1
fi
python3 - "$dll" "$pdb" <<'PY'
import struct, sys
image = open(sys.argv[1], "rb").read()
pe = struct.unpack_from("<I", image, 0x3C)[0]
sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
optional = pe + 24
debug_rva, debug_size = struct.unpack_from("<II", image, optional + 96 + 6 * 8)
def file_offset(rva):
    for at in range(optional + optional_size, optional + optional_size + 40 * sections, 40):
        size, address, _, raw = struct.unpack_from("<4I", image, at + 8)
        if address <= rva < address + size:
            return rva - address + raw
    sys.exit(f"RVA {rva:#x} lies in no section")
records = []
for at in range(file_offset(debug_rva), file_offset(debug_rva) + debug_size, 28):
    kind, size, _, raw = struct.unpack_from("<4I", image, at + 12)
    if kind == 2 and image[raw:raw + 4] == b"RSDS":
        guid, age = image[raw + 4:raw + 20], struct.unpack_from("<I", image, raw + 20)[0]
        name = image[raw + 24:image.index(b"\0", raw + 24)].decode()
        records.append((guid, age, name))
if len(records) != 1:
    sys.exit(f"the DLL has {len(records)} CodeView debug entries, not one")
guid, age, name = records[0]
if name != "joblist.pdb":
    sys.exit(f"the DLL names its PDB {name!r}, not 'joblist.pdb' without a folder")

# The PDB: an MSF file; stream 1, the info stream, starts with version, signature, age, GUID.
msf = open(sys.argv[2], "rb").read()
if not msf.startswith(b"Microsoft C/C++ MSF 7.00\r\n\x1aDS\0\0\0"):
    sys.exit("joblist.pdb is not an MSF 7.00 file")
block, _, _, directory_bytes, _, map_block = struct.unpack_from("<6I", msf, 32)
blocks = (directory_bytes + block - 1) // block
directory = b"".join(msf[b * block:(b + 1) * block]
                     for b in struct.unpack_from(f"<{blocks}I", msf, map_block * block))
streams = struct.unpack_from("<I", directory)[0]
sizes = struct.unpack_from(f"<{streams}I", directory, 4)
at = 4 + 4 * streams + 4 * ((sizes[0] + block - 1) // block)  # the block list of stream 1
info_block = struct.unpack_from("<I", directory, at)[0]
_, _, pdb_age = struct.unpack_from("<3I", msf, info_block * block)
pdb_guid = msf[info_block * block + 12:info_block * block + 28]
if (pdb_guid, pdb_age) != (guid, age):
    sys.exit(f"the DLL wants PDB {guid.hex()} age {age}; joblist.pdb is {pdb_guid.hex()} age {pdb_age}")
PY
# Each export's address resolves, through the PDB found beside the DLL, to its line in the
# module's export file.
exports=$(i686-w64-mingw32-objdump -p "$dll")
for name in InterpretJob ScanJobForSelects WpSavMergeFiles; do
    index=$(sed -nE "s/^\t\[ *([0-9]+)\] $name\$/\1/p" <<<"$exports")
    rva=$(sed -nE "s/^\t\[ *$index\] \+base\[ *[0-9]+\] ([0-9a-f]+) Export RVA\$/\1/p" <<<"$exports")
    where=$(cd "$work" && llvm-symbolizer --obj="$dll" --relative-address "0x${rva:-0}" | sed -n 2p)
    if ! grep -qE '^/joblist-[0-9.]+/src/module/exports\.cpp:[0-9]+:[0-9]+$' <<<"$where"; then
        echo "$name (RVA ${rva:-?}) is not found in the PDB: $where"; exit 1
    fi
done

# The version resources of the DLL and of joblist.exe: the fixed file and product versions, the
# file type, and the version strings and original file name.
check_version_resource() {
    python3 - "$1" "$version" "$2" "$3" <<'PY'
import struct, sys
path, version, file_name, file_type = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
data = open(path, "rb").read()
parts = [int(p) for p in version.split(".")] + [0]
at = data.find(struct.pack("<I", 0xFEEF04BD))
if at < 0:
    sys.exit(f"no VS_FIXEDFILEINFO in {file_name}")
file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<4I", data, at + 8)
expected = ((parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3])
if (file_ms, file_ls) != expected or (product_ms, product_ls) != expected:
    sys.exit(f"{file_name}: fixed versions {file_ms:08x}.{file_ls:08x} / {product_ms:08x}.{product_ls:08x}")
kind = struct.unpack_from("<I", data, at + 36)[0]
if kind != file_type:
    sys.exit(f"{file_name}: file type {kind}, not {file_type}")
for key, wanted in (("FileVersion", version), ("ProductVersion", version),
                    ("OriginalFilename", file_name)):
    entry = data.find((key + "\0").encode("utf-16-le"), at)
    value_at = entry + len(key + "\0") * 2
    value_at += value_at % 4  # values are 32-bit aligned
    value = data[value_at:data.find(b"\0\0", value_at) + 1].decode("utf-16-le").rstrip("\0")
    if entry < 0 or value != wanted:
        sys.exit(f"{file_name}: {key} is {value!r}, not {wanted!r}")
PY
}
check_version_resource "$dll" joblist.dll 2  # VFT_DLL
check_version_resource "$package/bin/joblist.exe" joblist.exe 1  # VFT_APP
echo "DLL: no debug sections, joblist.pdb of its GUID and age with the source lines, version $version; joblist.exe: version $version"

# Build from the package's contents only, as its guide says: by hand against the GNU import
# library, with the flags joblist.pc gives, and with CMake (sample/CMakeLists.txt, the package's
# joblist::joblist, the toolchain of this build), which copies the DLL beside the host.
(cd "$package/sample" && i686-w64-mingw32-gcc -std=c99 -Wall -Wextra -Werror -pedantic \
    -I../include host.c -L../lib -ljoblist -lole32 -o "$work/host.exe")
# shellcheck disable=SC2046
(cd "$work" && i686-w64-mingw32-gcc -std=c99 -Wall -Wextra -Werror -pedantic "$package/sample/host.c" \
    $(PKG_CONFIG_LIBDIR=$package/lib/pkgconfig pkg-config --cflags --libs joblist) -lole32 \
    -o "$work/pkg-config-host.exe")
if ! { cmake -S "$package/sample" -B "$work/cmake-host" -DCMAKE_PREFIX_PATH="$package" \
        -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-i686.cmake" -DCMAKE_C_FLAGS="-Wall -Wextra -Werror" &&
        cmake --build "$work/cmake-host"; } >"$work/cmake-host.log" 2>&1; then
    echo "the sample host does not build with CMake from the package:"; cat "$work/cmake-host.log"; exit 1
fi
cmp -s "$work/cmake-host/joblist.dll" "$dll" ||
    { echo "CMake did not copy the package's joblist.dll beside the host"; exit 1; }
cp "$work/cmake-host/host.exe" "$work/cmake-host.exe"
hosts=(host.exe pkg-config-host.exe cmake-host.exe)
for host in "${hosts[@]}"; do
    imports=$(i686-w64-mingw32-objdump -p "$work/$host" |
        awk '/DLL Name: joblist.dll/ {on=1; next} /DLL Name:/ {on=0} on && NF == 3 && $2 ~ /^[0-9]+$/ {print $3}' | sort)
    if [ "$imports" != InterpretJob ]; then
        echo "$host does not import InterpretJob from joblist.dll by its plain name:"
        echo "$imports"
        exit 1
    fi
done

# The example panel with its temporary folder below each run's folder.
# shellcheck source=tests/package/example_panel.sh
. "$(dirname "$0")/example_panel.sh"
example_run "$source" "$work/native"
example_run "$source" "$work/wine"
cp "$package/bin/joblist.dll" "${hosts[@]/#/$work/}" "$work/wine/"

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
    # --panel-tempdir: the CommandFile stays in the panel's TempDir, where the sample host writes.
    (cd "$work/native" && "$joblist" --panel panel --drive drive run "jobs/$job" --name "$name" \
        --mode "$mode_word" --panel-tempdir >/dev/null 2>"$name.native.err") || true
    native_file=$work/native/tmp/$name.in
    if [ ! -s "$native_file" ] || ! grep -q 'JOBLIST: ' "$native_file"; then
        echo "$job: the native run wrote no commands"; cat "$work/native/$name.native.err"; status=1
        continue
    fi
    for host in "${hosts[@]}"; do
        out=${host%.exe}-$name
        (cd "$work/wine" && wine "$host" "jobs\\$job" drive "$out" "$mode" >"$out.out" \
            2>"$out.err") || { echo "$job: $host failed:"; cat "$work/wine/$out.err"; status=1; continue; }
        wine_file=$work/wine/tmp/$out.in
        if ! cmp -s "$native_file" "$wine_file"; then
            echo "$job: the CommandFile of $host under Wine differs from the native one:"
            diff <(cat -A "$native_file") <(cat -A "$wine_file") || true
            status=1
        elif ! diff <(tr -d "\r" <"$native_file") <(tr -d "\r" <"$work/wine/$out.out") >/dev/null; then
            echo "$job: $host printed something else than its CommandFile"; status=1
        else
            echo "$job: $host, $(wc -l <"$wine_file") commands, the same as natively"
        fi
    done
done

exe=$package/bin/joblist.exe
exe_imports=$(i686-w64-mingw32-objdump -p "$exe" | sed -nE 's/^\s*DLL Name: (.*)$/\1/p' | tr 'A-Z' 'a-z' | sort -u)
unexpected=$(grep -vxE 'kernel32\.dll|user32\.dll|ole32\.dll|oleaut32\.dll|version\.dll|msvcrt\.dll|advapi32\.dll' <<<"$exe_imports" || true)
if [ -n "$unexpected" ]; then
    echo "joblist.exe imports DLLs that are not the system's: $unexpected"; status=1
fi
version_line=$(cd "$work/wine" && wine "$exe" --version | sed -n 2p)
if [ "$version_line" != "library: joblist.dll $version.0 (its version resource)" ]; then
    echo "joblist.exe --version from the package: $version_line"; status=1
fi
rm -f "$prefix/drive_c/windows/"{tav.ini,NetNames.ini,chan_*.txt}
(cd "$work/wine" && rm -f tmp/shaft.in && wine "$exe" --panel panel --drive drive run jobs/shaft.job \
    --name shaft --mode select --panel-tempdir >/dev/null 2>shaft.exe.err) || true
if ! cmp -s "$work/native/tmp/shaft.in" "$work/wine/tmp/shaft.in"; then
    echo "joblist.exe from the package: its CommandFile differs from the native one"
    cat "$work/wine/shaft.exe.err"; status=1
else
    echo "joblist.exe: system DLLs only, $version_line, the native CommandFile"
fi
exit $status
