#!/bin/sh
# Installs what a fresh Debian machine may lack: the packages named, or by default everything the
# build and the tests need. Does nothing when they are there already; needs root (or sudo) otherwise.
# apt-get's output goes to a log, which a failure names.
#   install-deps.sh [PACKAGE...]
set -eu
packages="${*:-cmake g++ g++-multilib libgtest-dev libgmock-dev socat expect telnet tmux tio dpkg-dev file lintian man-db dosbox strace clang-14 libclang-rt-14-dev chromium glusterfs-server glusterfs-client iproute2 util-linux}"
missing=""
for package in $packages; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing="$missing $package"
done
[ -z "$missing" ] && exit 0
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps.sh: run it as root (su -) to install:$missing" >&2; exit 1; }
  sudo="sudo"
fi
# A name of its own, so that no other user can have made it first.
log=$(mktemp "${TMPDIR:-/tmp}/phonedoor-install-deps.XXXXXX")
echo "installing:$missing"
# shellcheck disable=SC2086
if ! { $sudo apt-get update -qq && $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing; } >"$log" 2>&1; then
  echo "install-deps.sh: apt-get failed; its output is in $log:" >&2
  tail -n 15 "$log" >&2
  exit 1
fi
rm -f "$log"
