# Counts the reads of one file in a log of strace -f (awk -v name=FILE.NAME): prints the number of
# reads, the bytes they returned and the largest single read. A read that strace shows in two halves
# (unfinished, then resumed) counts once, with the bytes of its second half.
{
  pid = $1
  sub(/^[0-9]+ +([0-9]+\.[0-9]+ +)?/, "")
  result = $(NF - 1) == "=" ? $NF : ""
}
/^openat\(/ && (index($0, "/" name "\"") || index($0, "\"" name "\"")) && result ~ /^[0-9]+$/ { open[result] = 1; next }
/^read\(/ {
  fd = substr($0, 6); sub(/,.*/, "", fd)
  if (!(fd in open)) next
  reads++
  if (/unfinished/) pending[pid] = 1
  else add(result)
  next
}
/^<\.\.\. read resumed>/ && pending[pid] { delete pending[pid]; add(result); next }
/^close\(/ { fd = substr($0, 7); sub(/\).*/, "", fd); delete open[fd] }
function add(bytes) { bytes += 0; total += bytes; if (bytes > largest) largest = bytes }
END { printf "%d %d %d\n", reads, total, largest }
