# Sourced by scripts/test and scripts/sanitize: nothing a run starts may
# outlive it. mark_run puts a mark in the environment that every process
# started from here inherits; end_left_behind lists whatever still carries it
# at the end, ends it and returns 1 (0 when nothing is left).

mark_run() {
  run_mark="VELMARO_TEST_RUN=$$-$(date +%s%N)"
  export "${run_mark?}"
}

_left_behind_pids() {
  local dir pid self=$BASHPID
  for dir in /proc/[0-9]*; do
    pid=${dir#/proc/}
    [ "$pid" = $$ ] || [ "$pid" = "$self" ] && continue
    { tr '\0' '\n' <"$dir/environ"; } 2>/dev/null | grep -qxF "$run_mark" && echo "$pid"
  done
  return 0
}

end_left_behind() {
  local left
  mapfile -t left < <(_left_behind_pids)
  [ ${#left[@]} -eq 0 ] && return 0
  echo "$1: still running after the suite, started by it:" >&2
  ps -o pid,ppid,etime,args -p "$(IFS=,; echo "${left[*]}")" >&2 || true
  kill -TERM "${left[@]}" 2>/dev/null || true
  sleep 2
  kill -KILL "${left[@]}" 2>/dev/null || true
  return 1
}
