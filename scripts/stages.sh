# Sourced by the scripts that build: each stage is one line on the terminal and its output a log; a
# stage that fails names its log and shows the log's last lines.
#   stage LOG WHAT COMMAND...   runs COMMAND; its status is the stage's
stage() {
  stage_log=$1
  printf '%s ... ' "$2"
  shift 2
  mkdir -p "$(dirname "$stage_log")"
  if "$@" >"$stage_log" 2>&1; then
    # ctest's summary, when the stage ran tests.
    echo "done$(sed -n 's/^\([0-9]*% tests passed.*\)/ (\1)/p' "$stage_log")"
    return 0
  fi
  echo "FAILED; the whole output is in $stage_log"
  tail -n 25 "$stage_log" | sed 's/^/    /'
  return 1
}
