#!/bin/bash
# Doors on three machines sharing one PHONE.LST on a replicated GlusterFS volume (volume.sh builds
# it in namespaces of this run's own): the kernel's caches case by case, then doors on every mount
# for a while, then again while a brick is killed and started again, a FUSE client is killed and
# mounted again, and a host is cut off for longer than the ping timeout. The kernel's caches stay at
# the FUSE client's defaults; the volume's settings are printed first.
#   cluster_test.sh TEST_PROGRAM PHONEDOOR      (tests/cluster's test program and the door, as ctest
#                                                passes them)
# Needs root and /dev/fuse; without them it says why and ends with 77, which ctest counts as
# skipped. Everything it started is ended on every way out.
#   SOAK_SECONDS (default 120) and FAULT_SECONDS (default 220) set the two runs' lengths.
set -u
program=$(realpath "${1:?the test program}")
door=$(realpath "${2:?the door}")
[ "$(id -u)" = 0 ] || { echo "skipped: the volume's hosts are network namespaces, which need root"; exit 77; }
[ -c /dev/fuse ] || { echo "skipped: no /dev/fuse for the volume's FUSE mounts"; exit 77; }
for tool in glusterd glusterfs gluster ip nsenter unshare; do
  command -v "$tool" >/dev/null || { echo "no $tool: scripts/install-deps.sh installs glusterfs-server and glusterfs-client" >&2; exit 1; }
done

run="pd$$x$((RANDOM % 1000))"
state=$(mktemp -d "${TMPDIR:-/tmp}/phonedoor-cluster.XXXXXX")
. "$(dirname "$0")/volume.sh"

driver=""
failed=0
finish() {
  # The link first, so that a door inside a FUSE call comes back and can end.
  for host in 1 2 3; do restore_host $host 2>/dev/null; done
  [ -n "$driver" ] && kill -- -"$driver" 2>/dev/null && wait "$driver" 2>/dev/null
  volume_down || echo "the volume's mounts did not all go; $state is left" >&2
}
trap finish EXIT
trap 'exit 1' INT TERM HUP

say() { echo "[$(date +%T)] $*"; }

say "making the volume ($run, $net.0/24)"
volume_up || { echo "the volume could not be made; logs in $state" >&2; exit 1; }
volume_settings
export PHONEDOOR_CLUSTER_MOUNTS="$(mount_path 1):$(mount_path 2):$(mount_path 3)"

say "--check on the volume's folder"
check=$(cd "$state" && "$door" --check --directory "$(mount_path 1)" 2>&1)
if echo "$check" | grep -q "FUSE mount (fuse.glusterfs)" && echo "$check" | grep -q "performance.quick-read" &&
  echo "$check" | grep -q "client.strict-locks" && echo "$check" | grep -q "cluster.quorum-count 3"; then
  echo "$check" | grep "FUSE\|performance"
else
  echo "$check"
  say "--check did not say that the folder is on the volume's FUSE mount"
  failed=1
fi

say "the kernel's caches, case by case"
"$program" --gtest_filter='Mounts/KernelCachesTest.*' || failed=1

say "doors on every mount for ${SOAK_SECONDS:-120} s"
PHONEDOOR_SOAK_SECONDS=${SOAK_SECONDS:-120} PHONEDOOR_SOAK_NAME=calm "$program" --gtest_filter='SoakTest.*' || failed=1

# The faults at their times in the run; each wait is bounded, and the link comes back before the
# run ends, so that no door is killed inside a FUSE call.
say "doors on every mount for ${FAULT_SECONDS:-220} s, with faults"
PHONEDOOR_SOAK_SECONDS=${FAULT_SECONDS:-220} PHONEDOOR_SOAK_NAME=faults PHONEDOOR_SOAK_FAULTS=1 \
  PHONEDOOR_SOAK_HEALED="$state/healed" \
  setsid "$program" --gtest_filter='SoakTest.*' &
driver=$!
sleep 20; say "killing the brick of host 2"; kill_brick 2
sleep 20; say "starting it again"; restart_bricks || say "the brick did not start"
sleep 20; say "killing the FUSE client of mount 3"; kill_client 3
sleep 15; say "mounting it again"; remount 3 || say "mount 3 did not come back"
sleep 20; say "cutting host 1 off for 55 s (the ping timeout is 42 s)"; cut_host 1
sleep 55; say "its link back"; restore_host 1
# The doors end on their own; the file is read once the volume has healed.
if wait_until 180 healed; then
  say "the volume has healed"
else
  say "the volume did not heal within 180 s:"
  gluster_cli 1 volume heal $volume info
  failed=1
fi
touch "$state/healed"
wait "$driver" || failed=1
driver=""
exit $failed
