#!/bin/sh
# The .deb as Debian's checker sees it: lintian finds no error and no warning in the package that CPack
# builds. The one warning it would give, for the static-pie program, is overridden with its reason
# (packaging/lintian-overrides). Without lintian the test is skipped (status 77), saying so.
#   lintian_test.sh BUILD_DIRECTORY
set -eu
build=$1
command -v lintian >/dev/null || { echo "skipped: lintian is not installed (scripts/install-deps.sh installs it)"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cpack -G DEB -B "$scratch" --config "$build/CPackConfig.cmake" >/dev/null
deb=$(ls "$scratch"/phonedoor_*.deb)
# Its standard error holds only its remark on running as root.
report=$(lintian --fail-on error,warning "$deb" 2>/dev/null) || { echo "$report"; echo "FAIL: lintian finds fault with $deb" >&2; exit 1; }
echo "lintian passes $(basename "$deb")"
