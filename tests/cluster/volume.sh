# A replicated GlusterFS volume on three hosts made for one run, sourced by the cluster test.
# Each host is a network namespace on a bridge of its own namespace, with its own glusterd in a mount
# namespace of its own (private state, log and run folders over the system's), and one brick. The
# volume is mounted three times, once from each host, with the FUSE client in that host's network
# namespace and the mount in the test's own file system, where the doors see it.
#
# Names are the run's own: the namespaces begin with $run, the addresses are a 10.x.y.0/24 range
# used only inside them, and every folder lies under $state. Everything started is in one of the
# namespaces, and volume_down ends it by those namespaces' process lists.
#
# What the volume is set to, and why, is printed by volume_settings (the README says the same).

: "${run:?}" "${state:?}"
volume=phonevol
net="10.$((RANDOM % 200 + 20)).$((RANDOM % 250 + 1))"
switch="${run}sw"

host_ns() { echo "${run}h$1"; }
host_ip() { echo "$net.$1"; }
mount_path() { echo "$state/mount$1"; }

# The volume caches that serve a client's stale copy of a small file, or of its attributes, to a
# reader under the lock: quick-read keeps whole small files, stat-prefetch (md-cache) attributes,
# open-behind puts off the opening that would find a file replaced. The kernel's own caches stay at
# the client's defaults. strict-locks: a client cut off past the ping timeout has lost its locks on
# the bricks, so after the reconnect its descriptors that held one are not opened again and fail,
# rather than let a change begun under the lock go on without it. quorum-count 3: a change is made
# only while every brick is there; with two of three, a client that lost a brick writes to the other two
# without the other clients hearing of it, and one whose link has just come back reads its own
# brick's older copy for some seconds, from which a delete takes out the adds it never saw.
volume_options="performance.quick-read off performance.stat-prefetch off performance.open-behind off client.strict-locks on cluster.quorum-type fixed cluster.quorum-count 3"

volume_settings() {
  echo "volume $volume, replica 3; set: $volume_options; ping-timeout $(gluster_cli 1 volume get $volume network.ping-timeout | awk '/ping-timeout/ {print $2}') s"
  echo "mounts: glusterfs FUSE client defaults (attribute-timeout 1, entry-timeout 1, negative-timeout 0)"
}

# glusterd's pid on host N.
glusterd_pid() { cat "$state/h$1/glusterd.pid"; }

gluster_cli() {
  local host=$1
  shift
  nsenter -t "$(glusterd_pid "$host")" -m -n gluster --mode=script "$@"
}

# Waits up to $2 seconds for the command after it to succeed.
wait_until() {
  local seconds=$1
  shift
  local end=$(($(date +%s) + seconds))
  until "$@" >/dev/null 2>&1; do
    [ "$(date +%s)" -lt "$end" ] || return 1
    sleep 0.2
  done
}

start_glusterd() {
  local host=$1 dir="$state/h$1"
  mkdir -p "$dir/lib" "$dir/log" "$dir/run" "$dir/brick"
  nsenter --net="/run/netns/$(host_ns "$host")" unshare --mount --propagation private sh -c '
    mount --bind "$1/lib" /var/lib/glusterd &&
    mount --bind "$1/log" /var/log/glusterfs &&
    mount --bind "$1/run" /run &&
    exec glusterd -N' sh "$dir" >"$dir/glusterd.out" 2>&1 &
  echo $! >"$dir/glusterd.pid"
  # Ended by its namespace's process list, not as a job of this shell.
  disown
  wait_until 20 gluster_cli "$host" peer status
}

make_network() {
  ip netns add "$switch"
  ip -n "$switch" link add br0 type bridge
  ip -n "$switch" link set br0 up
  local host
  for host in 1 2 3; do
    ip netns add "$(host_ns $host)"
    ip -n "$switch" link add "port$host" type veth peer name eth0 netns "$(host_ns $host)"
    ip -n "$switch" link set "port$host" master br0 up
    ip -n "$(host_ns $host)" addr add "$(host_ip $host)/24" dev eth0
    ip -n "$(host_ns $host)" link set eth0 up
    ip -n "$(host_ns $host)" link set lo up
  done
}

mount_volume() {
  local host=$1 path
  path=$(mount_path "$1")
  mkdir -p "$path"
  nsenter --net="/run/netns/$(host_ns "$host")" glusterfs -N --volfile-server="$(host_ip "$host")" \
    --volfile-id=$volume --log-file="$state/h$host/mount.log" "$path" >/dev/null 2>&1 &
  echo $! >"$state/h$host/client.pid"
  disown
  wait_until 30 sh -c "mountpoint -q '$path' && stat '$path/.'"
}

volume_up() {
  mkdir -p "$state"
  make_network
  local host
  for host in 1 2 3; do start_glusterd $host || { echo "glusterd on host $host did not start" >&2; return 1; }; done
  gluster_cli 1 peer probe "$(host_ip 2)" >/dev/null &&
    gluster_cli 1 peer probe "$(host_ip 3)" >/dev/null || return 1
  wait_until 30 sh -c "[ \$(nsenter -t $(glusterd_pid 1) -m -n gluster --mode=script peer status | grep -c 'Peer in Cluster (Connected)') = 2 ]" ||
    { echo "the peers did not join" >&2; return 1; }
  # glusterd refuses bricks on the root file system unless forced; these are a test's.
  wait_until 30 gluster_cli 1 volume create $volume replica 3 \
    "$(host_ip 1):$state/h1/brick" "$(host_ip 2):$state/h2/brick" "$(host_ip 3):$state/h3/brick" force ||
    { echo "the volume was not made" >&2; return 1; }
  # shellcheck disable=SC2086
  set -- $volume_options
  while [ $# -gt 0 ]; do
    gluster_cli 1 volume set $volume "$1" "$2" >/dev/null || return 1
    shift 2
  done
  gluster_cli 1 volume start $volume >/dev/null || return 1
  for host in 1 2 3; do mount_volume $host || { echo "mount $host did not come up" >&2; return 1; }; done
}

# The processes of host N of the given name (glusterd, glusterfsd for the brick, glusterfs).
host_pids() { ip netns pids "$(host_ns "$1")" 2>/dev/null | while read -r pid; do
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$2" ] && echo "$pid"; done; }

kill_brick() { host_pids "$1" glusterfsd | xargs -r kill -KILL; }
restart_bricks() { gluster_cli 1 volume start $volume force >/dev/null; }
kill_client() { kill -KILL "$(cat "$state/h$1/client.pid")"; }
remount() {
  umount -l "$(mount_path "$1")" 2>/dev/null
  mount_volume "$1"
}
cut_host() { ip -n "$switch" link set "port$1" down; }
restore_host() { ip -n "$switch" link set "port$1" up; }

# Healing after a brick came back: every brick answers, with nothing left to heal.
healed() { [ "$(gluster_cli 1 volume heal $volume info | grep -c '^Number of entries: 0$')" = 3 ]; }

volume_down() {
  local host ns pid
  for host in 1 2 3; do restore_host $host 2>/dev/null; done
  for host in 1 2 3; do umount -l "$(mount_path $host)" 2>/dev/null; done
  for host in 1 2 3; do
    ns=$(host_ns $host)
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null; done
  done
  for host in 1 2 3; do
    ns=$(host_ns $host)
    wait_until 10 sh -c "[ -z \"\$(ip netns pids $ns)\" ]"
    ip netns del "$ns" 2>/dev/null
  done
  ip netns del "$switch" 2>/dev/null
  # Processes gone, mounts gone: only then the folders.
  for host in 1 2 3; do mountpoint -q "$(mount_path $host)" && return 1; done
  rm -rf "$state"
}
