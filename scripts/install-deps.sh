#!/bin/sh
# Installs what a fresh Debian machine may lack: the packages named, or by default everything the
# build and the tests need. Does nothing when they are there already; needs root (or sudo) otherwise.
#   install-deps.sh [PACKAGE...]
set -eu
packages="${*:-cmake g++ g++-multilib libgtest-dev libgmock-dev socat expect telnet tmux tio dpkg-dev file man-db dosbox strace clang-14 libclang-rt-14-dev}"
missing=""
for package in $packages; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing="$missing $package"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
