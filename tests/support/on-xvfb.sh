#!/usr/bin/env bash
# usage: on-xvfb.sh WxHxD COMMAND [ARGS...]
# Runs COMMAND on a private X server of its own. Xvfb picks a free display
# itself (-displayfd), so test programs started side by side never race for a
# number. A run still going after TOWER_HANG_SECONDS (default 600) has the
# stacks of all its threads printed, then is stopped, so that a hang shows
# where it was instead of only running into the test's time limit. With
# TOWER_HANG_RETRY=1 a run stopped so is started once more on a fresh server
# (the stacks stay in the output); any other failure is never retried.
set -u
# Without a session bus SDL's start asks D-Bus to launch one, which forks while
# the program's other threads run; in a sanitizer build the child can then wait
# for ever on the allocator's lock, and the parent on the child. A window test
# needs no bus: an address that refuses at once leaves nothing to launch.
export DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent/tower-test-no-session-bus}
screen=$1
shift
limit=${TOWER_HANG_SECONDS:-600}
scratch=$(mktemp -d -t on-xvfb.XXXXXX)
xpid=""
cleanup() {
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

run_once() {
  : >"$scratch/display"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
  xpid=$!
  display=""
  for _ in $(seq 1 600); do
    display=$(head -n1 "$scratch/display" 2>/dev/null)
    [ -n "$display" ] && break
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$display" ]; then
    echo "on-xvfb: Xvfb did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    return 1
  fi

  DISPLAY=":$display" "$@" &
  pid=$!
  waited=0
  while kill -0 "$pid" 2>/dev/null; do
    if [ "$waited" -ge "$((limit * 10))" ]; then
      echo "on-xvfb: still running after ${limit} s; the stacks of its threads:" >&2
      if command -v gdb >/dev/null; then
        gdb -p "$pid" -batch -ex "thread apply all bt" >&2 2>&1 </dev/null
      else
        cat "/proc/$pid/task/"*/stack >&2 2>/dev/null
      fi
      kill -KILL "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
      return 124
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  wait "$pid"
}

run_once "$@"
rc=$?
if [ "$rc" -eq 124 ] && [ "${TOWER_HANG_RETRY:-0}" = 1 ]; then
  echo "on-xvfb: the run hung; starting it once more" >&2
  kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  xpid=""
  run_once "$@"
  rc=$?
fi
exit "$rc"
