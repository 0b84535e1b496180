#!/bin/sh
# Runs Chromium without a screen, for the tests and scripts that look at the door's web page: a
# profile of its own that goes again at the end, nothing fetched or synced behind the page's back,
# and the sandbox off only for root, which Chromium refuses to sandbox.
#   headless-chromium.sh CHROMIUM-OPTION... PAGE
set -eu
profile=$(mktemp -d "${TMPDIR:-/tmp}/phonedoor-chromium.XXXXXX")
trap 'rm -rf "$profile"' EXIT
sandbox=""
[ "$(id -u)" -ne 0 ] || sandbox="--no-sandbox"
# shellcheck disable=SC2086
chromium --headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update \
  --disable-sync $sandbox --user-data-dir="$profile" "$@" 2>/dev/null
