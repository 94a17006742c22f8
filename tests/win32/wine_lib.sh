# shellcheck shell=bash
# Helpers shared by the Wine tests and their session script; sourced, not run.

# Starts a command in the background under a deadline; its pid is left in $started_pid.
start_limited() {
  local seconds=$1
  shift
  timeout -k 5 "$seconds" "$@" &
  started_pid=$!
}

# Waits up to SECONDS for PID to end and returns its status; on expiry kills it by pid and fails.
wait_limited() {
  local pid=$1 seconds=$2 waited=0
  while kill -0 "$pid" 2>/dev/null; do
    if [ "$waited" -ge $((seconds * 10)) ]; then
      echo "process $pid still running after ${seconds}s; killing it" >&2
      kill -TERM "$pid" 2>/dev/null || true
      sleep 1
      kill -KILL "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
      return 124
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  local status=0
  wait "$pid" || status=$?
  return "$status"
}

# Runs a command to completion under a deadline and returns its status.
run_limited() {
  local seconds=$1
  shift
  start_limited "$seconds" "$@"
  wait_limited "$started_pid" $((seconds + 10))
}

# Runs a Windows program under Wine with a deadline, its output through a log file: a helper
# process that Wine starts may outlive the program and would hold a pipe open. Returns its status.
run_wine() {
  local seconds=$1 log=$2
  shift 2
  local status=0
  run_limited "$seconds" wine "$@" </dev/null >"$log" 2>&1 || status=$?
  cat "$log"
  return "$status"
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
