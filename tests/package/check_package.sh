#!/usr/bin/env bash
# The Win32 package as an integrator gets it: unpacked into an empty folder, its sample host is
# built from the package alone (header and GNU import library, warnings as errors), must import
# the DLL's plain export names, and run under Wine on the example job lists must write the same
# CommandFile bytes as the native library run by the joblist command on the same files.
# The package's joblist.exe imports only system DLLs and runs from bin/ alone: it shows the
# version resource of the DLL beside it, and its run of an example writes the native CommandFile.
# The shipped DLL also carries no debug sections but a CodeView entry naming the shipped PDB by its
# GUID and age, whose line records map the exports to their source lines, and a version resource
# of the project version.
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

# The version resource: the fixed file and product versions and the version strings.
python3 - "$dll" "$version" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
parts = [int(p) for p in sys.argv[2].split(".")] + [0]
at = data.find(struct.pack("<I", 0xFEEF04BD))
if at < 0:
    sys.exit("no VS_FIXEDFILEINFO in the DLL")
file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<4I", data, at + 8)
expected = ((parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3])
if (file_ms, file_ls) != expected or (product_ms, product_ls) != expected:
    sys.exit(f"fixed versions {file_ms:08x}.{file_ls:08x} / {product_ms:08x}.{product_ls:08x}")
for key in ("FileVersion", "ProductVersion"):
    entry = data.find((key + "\0").encode("utf-16-le"))
    value_at = entry + len(key + "\0") * 2
    value_at += value_at % 4  # values are 32-bit aligned
    value = data[value_at:data.find(b"\0\0", value_at) + 1].decode("utf-16-le").rstrip("\0")
    if entry < 0 or value != sys.argv[2]:
        sys.exit(f"{key} is {value!r}, not {sys.argv[2]!r}")
PY
echo "DLL: no debug sections, joblist.pdb of its GUID and age with the source lines, version $version"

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
    # --panel-tempdir: the CommandFile stays in the panel's TempDir, where the sample host writes.
    (cd "$work/native" && "$joblist" --panel panel --drive drive run "jobs/$job" --name "$name" \
        --mode "$mode_word" --panel-tempdir >/dev/null 2>"$name.native.err") || true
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
