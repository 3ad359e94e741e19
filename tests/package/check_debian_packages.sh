#!/usr/bin/env bash
# The Debian packages of the native build (CPack's DEB generator, what "--target package" writes):
# each holds exactly its files; the dependencies on system libraries are computed (dpkg-shlibdeps)
# and those between the packages exact; the library is libjoblist.so.1 with a shlibs file and the
# ldconfig trigger; lintian finds no error (its warnings and notes are printed). The command and
# the library alone, unpacked into an empty root, run: /usr/bin/joblist loads
# /usr/lib/<multiarch>/libjoblist.so.1 of that root, writes the CommandFile of the build's command,
# and its language server links diagnostics to the manual the package holds.
#   check_debian_packages.sh BUILD_DIR SOURCE_DIR JOBLIST_COMMAND WORK_DIR VERSION
set -euo pipefail
build=$1 source=$2 joblist=$3 work=$4 version=$5
rm -rf "$work" && mkdir -p "$work"
status=0
fail() { echo "FAILED: $*"; status=1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/packages" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; exit 1; }
arch=$(dpkg --print-architecture)
multiarch=$(gcc -print-multiarch)
deb() { echo "$work/packages/$1_${version}_$arch.deb"; }
for package in joblist libjoblist1 libjoblist-dev; do
    [ -f "$(deb $package)" ] || { fail "no $(basename "$(deb $package)")"; ls "$work/packages"; exit 1; }
done

# The files of each package (folders left out), the CMake export's per-configuration file by one
# name.
contents() {
    dpkg-deb -c "$(deb "$1")" | awk '$1 !~ /^d/ {print $6}' | sed -E 's|^\./||;
        s|joblistTargets-[a-z]+\.cmake$|joblistTargets-CONFIG.cmake|' | sort
}
doc_files() { printf 'usr/share/doc/%s/%s\n' "$1" changelog.gz "$1" copyright; }
editor_files() {
    (cd "$source/editors/vim" && find . -type f | sed 's|^\./||') | while read -r file; do
        echo "usr/share/vim/vimfiles/$file"; echo "usr/share/nvim/site/$file"
    done
    (cd "$source/editors/nvim" && find . -type f | sed 's|^\./||' | sed 's|^|usr/share/nvim/site/|')
}
expect_contents() {
    local package=$1 expected
    expected=$(sort -u)
    if [ "$(contents "$package")" != "$expected" ]; then
        fail "$package holds other files than it should:"
        diff <(echo "$expected") <(contents "$package") || true
    fi
}
{ printf '%s\n' usr/bin/joblist usr/share/man/man1/joblist.1.gz \
    usr/share/bash-completion/completions/joblist usr/share/doc/joblist/joblist.md
  doc_files joblist; editor_files; } | expect_contents joblist
{ printf "usr/lib/$multiarch/%s\n" libjoblist.so.1 "libjoblist.so.$version"
  doc_files libjoblist1; } | expect_contents libjoblist1
{ printf '%s\n' usr/include/joblist.h usr/include/joblist_com.h
  printf "usr/lib/$multiarch/%s\n" libjoblist.so pkgconfig/joblist.pc cmake/joblist/joblistConfig.cmake \
      cmake/joblist/joblistConfigVersion.cmake cmake/joblist/joblistTargets.cmake \
      cmake/joblist/joblistTargets-CONFIG.cmake
  doc_files libjoblist-dev; } | expect_contents libjoblist-dev

# Dependencies: computed on system libraries, exact between the packages.
depends() { dpkg-deb -f "$(deb "$1")" Depends; }
for row in "joblist|libjoblist1 (= $version)" "joblist|libc6 (>= " "joblist|libstdc++6 (>= " \
    "libjoblist1|libc6 (>= " "libjoblist1|libstdc++6 (>= " "libjoblist-dev|libjoblist1 (= $version)"; do
    package=${row%%|*} wanted=${row#*|}
    grep -qF "$wanted" <<<"$(depends "$package")" ||
        fail "$package depends on '$(depends "$package")', without '$wanted'"
done
[ "$(depends libjoblist-dev)" = "libjoblist1 (= $version)" ] ||
    fail "libjoblist-dev depends on more than libjoblist1: $(depends libjoblist-dev)"

# The library: its SONAME, stripped, with a shlibs file and the ldconfig trigger.
mkdir -p "$work/control" "$work/dev"
dpkg-deb -e "$(deb libjoblist1)" "$work/control"
dpkg-deb -x "$(deb libjoblist1)" "$work/library"
library=$work/library/usr/lib/$multiarch/libjoblist.so.$version
soname=$(readelf -d "$library" | sed -nE 's/.*\(SONAME\).*\[(.*)\]/\1/p')
[ "$soname" = libjoblist.so.1 ] || fail "the packaged library's SONAME is '$soname'"
readelf -S "$library" | grep -q '\.debug_info' && fail "the packaged library is not stripped"
[ "$(cat "$work/control/shlibs")" = "libjoblist 1 libjoblist1 (>= $version)" ] ||
    fail "shlibs: $(cat "$work/control/shlibs")"
grep -qx 'activate-noawait ldconfig' "$work/control/triggers" || fail "no ldconfig trigger"
dpkg-deb -x "$(deb libjoblist-dev)" "$work/dev"
grep -qx 'prefix=/usr' "$work/dev/usr/lib/$multiarch/pkgconfig/joblist.pc" ||
    fail "joblist.pc of the package: $(head -1 "$work/dev/usr/lib/$multiarch/pkgconfig/joblist.pc")"
changelog=$(dpkg-deb --fsys-tarfile "$(deb joblist)" | tar -xOf - ./usr/share/doc/joblist/changelog.gz | zcat | head -1)
[[ $changelog == "joblist ($version) "* ]] ||
    fail "the Debian changelog's last entry is not of version $version: $changelog"

# lintian: no error.
lintian --display-info "$(deb joblist)" "$(deb libjoblist1)" "$(deb libjoblist-dev)" >"$work/lintian.log" 2>&1 || true
grep -E '^[EWI]: ' "$work/lintian.log" | sed 's/^/lintian: /' || true
grep -q '^E: ' "$work/lintian.log" && fail "lintian reports errors"

# The command and the library alone, in an empty root.
root=$work/root
dpkg-deb -x "$(deb joblist)" "$root"
dpkg-deb -x "$(deb libjoblist1)" "$root"
[ -e "$root/usr/lib/$multiarch/libjoblist.so" ] && fail "the library's package holds the .so link"
# shellcheck source=tests/package/example_panel.sh
. "$(dirname "$0")/example_panel.sh"
example_run "$source" "$work/run"
run() {
    local tool=$1 name=$2
    (cd "$work/run" && env -u JOBLIST_LIBRARY "${@:3}" "$tool" --panel panel --drive drive run \
        jobs/shaft.job --name "$name" --mode select --panel-tempdir >/dev/null 2>"$name.err") || true
}
run "$joblist" expected
run "$root/usr/bin/joblist" packaged LD_DEBUG=files
loaded=$(sed -nE 's/.*calling init: (.*libjoblist.*)$/\1/p' "$work/run/packaged.err" | xargs -r realpath -s | sort -u)
[ "$loaded" = "$root/usr/lib/$multiarch/libjoblist.so.1" ] ||
    fail "the packaged command loaded '$loaded', not the packaged libjoblist.so.1"
if [ ! -s "$work/run/tmp/expected.in" ] || ! cmp -s "$work/run/tmp/expected.in" "$work/run/tmp/packaged.in"; then
    fail "the packaged command's CommandFile differs from the build's"
    grep -v '^ *[0-9]*:' "$work/run/packaged.err" || true
fi
"$root/usr/bin/joblist" --version | grep -qF "$version" || fail "joblist --version of the package"

# The language server's links go to the manual of the package.
python3 - "$source/tests/cli" "$root" "$work/run" <<'PY' || status=1
import pathlib, sys
sys.path.insert(0, sys.argv[1])
from check_lsp import Server, open_message
root, run = pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
faulty = run / "faulty.job"
faulty.write_text("MOVE PART1.MPF\n")
with Server([str(root / "usr/bin/joblist"), "--panel", "panel", "lsp"], cwd=run) as server:
    server.start()
    server.send(open_message(faulty.as_uri(), faulty.read_text()))
    published = server.diagnostics(faulty.as_uri())[0]["params"]["diagnostics"]
    links = {d["codeDescription"]["href"].split("#")[0] for d in published}
    manual = (root / "usr/share/doc/joblist/joblist.md").as_uri()
    if links != {manual}:
        sys.exit(f"FAILED: the packaged language server links to {links}, not {manual}")
    server.stop()
print(f"ok: the packaged language server links {len(published)} diagnostics to its manual")
PY
[ $status -eq 0 ] && echo "ok: joblist, libjoblist1 and libjoblist-dev $version"
exit $status
