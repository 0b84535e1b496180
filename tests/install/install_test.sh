#!/bin/sh
# The install as a sysop meets it: `cmake --install` into a scratch prefix puts the program, the
# manual page and the examples in place and the page renders; the .deb that CPack builds from the
# same rules installs into a fresh root with dpkg, and the program installed there answers a local
# and a remote call.
#   install_test.sh BUILD_DIRECTORY
set -eu
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/phonedoor share/man/man1/phonedoor.1.gz share/doc/phonedoor/README.md \
    share/doc/phonedoor/examples/socket-wrapper.sh share/doc/phonedoor/examples/stdio-door.sh \
    share/doc/phonedoor/examples/door32-board.sh share/doc/phonedoor/examples/connect-board.sh \
    share/doc/phonedoor/examples/shared-nodes.sh share/doc/phonedoor/examples/phonedoor.conf \
    share/doc/phonedoor/examples/PHONE.LST; do
  [ -f "$prefix/$file" ] || fail "cmake --install left out $file"
done
cmp -s "$prefix/share/doc/phonedoor/examples/PHONE.LST" "$(dirname "$0")/../../demo/PHONE.LST" ||
  fail "the sample PHONE.LST is not the demo's"
for example in "$prefix"/share/doc/phonedoor/examples/*.sh; do
  [ -x "$example" ] || fail "$example is not executable"
  sh -n "$example" || fail "$example does not parse"
done

# shared-nodes.sh prints door entries that run as they are pasted: here each with --check, on a
# local call's drop file.
entries=$(sh "$prefix/share/doc/phonedoor/examples/shared-nodes.sh" 2 "$scratch/bbs" 2>/dev/null)
[ "$(printf '%s\n' "$entries" | wc -l)" = 2 ] || fail "shared-nodes.sh printed no entry a node: $entries"
printf '%s\n' "$entries" | while read -r entry; do
  node=$(printf '%s' "$entry" | sed -n 's/^cd \([^ ]*\) .*/\1/p')
  printf 'COM0:\r\n0\r\n9600\r\n30\r\nNG\r\nx\r\n' >"$node/DOOR.SYS"
  (eval "$(printf '%s' "$entry" | sed "s|&& phonedoor |\&\& $prefix/bin/phonedoor --check |")") >/dev/null ||
    fail "the entry shared-nodes.sh printed does not check: $entry"
done

# Nothing of the package's own outside the package: the lintian override speaks of a .deb's files.
[ ! -e "$prefix/share/lintian" ] || fail "cmake --install put a lintian override under $prefix"
# PHONEDOR.COM for DOS boards: data for the emulator, not a program of this machine.
[ "$(stat -c %a "$prefix/share/phonedoor/PHONEDOR.COM")" = 644 ] || fail "PHONEDOR.COM is not installed with mode 0644"
# Every picture the installed README shows is installed where its link points.
readme="$prefix/share/doc/phonedoor/README.md"
for picture in $(sed -n 's/.*!\[[^]]*\](\([^)]*\)).*/\1/p' "$readme"); do
  [ -f "$prefix/share/doc/phonedoor/$picture" ] || fail "the installed README shows $picture, which is not installed"
done

# The page renders without a warning and tells the exit status.
warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/phonedoor.1.gz" 2>&1 >"$scratch/page.txt") ||
  fail "man -l failed"
[ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
grep -q "EXIT STATUS" "$scratch/page.txt" || fail "the rendered page has no EXIT STATUS"
grep -q "DOOR32.SYS" "$scratch/page.txt" || fail "the rendered page says nothing of DOOR32.SYS"
# Its paths are those of the prefix it went under, its date the newest changelog entry's.
grep -q "$prefix/share/doc/phonedoor/examples/" "$scratch/page.txt" || fail "the page does not name the examples under $prefix"
day=$(sed -n 's/^ -- .*  [A-Z][a-z]*, \([0-9]*\) \([A-Z][a-z]*\) \([0-9]*\) .*/\1 \2 \3/p' "$(dirname "$0")/../../packaging/changelog" | head -1)
[ "$(zcat "$prefix/share/man/man1/phonedoor.1.gz" | sed -n 's/^\.TH [^"]*"\([^"]*\)".*/\1/p')" = "$(date -u -d "$day" +%Y-%m-%d)" ] ||
  fail "the page's date is not the newest changelog entry's ($day)"

# The program is linked statically, so no shared library is needed at a start; a sanitized build
# links the default libraries, which its run times need.
needed=$(readelf -d "$prefix/bin/phonedoor" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
case $needed in
  *san.so*) ;;
  "") ;;
  *) fail "phonedoor needs shared libraries: $needed" ;;
esac

cpack -G DEB -B "$scratch/package" --config "$build/CPackConfig.cmake" >/dev/null
deb=$(ls "$scratch"/package/phonedoor_*.deb)
version=$(dpkg-deb -f "$deb" Version)

# A fresh root: an empty dpkg database and nothing else; the libraries the program needs are the host's.
root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless -i "$deb" >/dev/null 2>&1 ||
  fail "dpkg could not install $deb"
dpkg --root="$root" -s phonedoor | grep -q "^Status: install ok installed" || fail "dpkg does not list phonedoor"
door="$root/usr/bin/phonedoor"
[ -f "$root/usr/share/man/man1/phonedoor.1.gz" ] || fail "the .deb has no manual page"
zcat "$root/usr/share/man/man1/phonedoor.1.gz" | grep -q "^\.I /usr/share/doc/phonedoor/examples/" ||
  fail "the .deb's page does not name /usr/share/doc/phonedoor/examples/"
[ -f "$root/usr/share/lintian/overrides/phonedoor" ] || fail "the .deb has no lintian override"
dpkg-deb -c "$deb" | grep -q "^-rw-r--r-- .* ./usr/share/phonedoor/PHONEDOR.COM$" || fail "the .deb has no PHONEDOR.COM of mode 0644"

[ "$("$door" --version)" = "phonedoor $version" ] || fail "phonedoor --version is not the package's $version"

node="$scratch/node"
mkdir "$node"
# A local call: the sysop's keyboard answers 7.
printf 'COM0:\r\n0\r\n9600\r\n30\r\nNG\r\nx\r\n' >"$node/DOOR.SYS"
(cd "$node" && printf '7\n' | PATH='' "$door" >"$scratch/local.out") || fail "the local call ended with status $?"
grep -q "Your choice (1-7): " "$scratch/local.out" || fail "the local call showed no menu"
# A remote call on standard input and output: the caller types 7 and Enter, and stays on the line
# (the end of the input is a hang-up, which could end the prompt before the keys are taken).
printf 'COM1:\r\n1\r\n9600\r\n30\r\nNG\r\nx\r\n' >"$node/DOOR.SYS"
(cd "$node" && { printf '7\r'; sleep 2; } | PATH='' PHONEDOOR_COM1=stdio "$door" >"$scratch/remote.out") ||
  fail "the remote call ended with status $?"
tail -c 23 "$scratch/remote.out" | grep -q "Your choice (1-7): 7" || fail "the caller got no menu, or no echo of 7"
echo "installed and answered: $deb"
