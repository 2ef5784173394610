#!/usr/bin/env bash
# A data folder that cannot be locked at all (a file system without locks):
# a headless run refuses it, a window plays on without writing and says why.
#
#   tests/soak/no_lock.sh TOWER SHIM WORK
set -uo pipefail
tower=$1
shim=$2
work=$3
rm -rf "$work"
mkdir -p "$work/headless" "$work/window"
failed=0
bad() {
  echo "no-lock: $*" >&2
  failed=1
}

LD_PRELOAD=$shim "$tower" --headless --save-loop 3 --data-dir "$work/headless" >"$work/headless.out" 2>&1
rc=$?
((rc != 0)) || bad "a headless run used a folder it could not lock"
grep -q "cannot be locked" "$work/headless.out" || bad "no clear message headless: $(cat "$work/headless.out")"
[[ -z $(ls -A "$work/headless") ]] || bad "the headless run wrote into the folder: $(ls -A "$work/headless")"

LD_PRELOAD=$shim SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "$tower" --frames 30 --mute --data-dir "$work/window" --dump-at-exit "$work/window.json" >"$work/window.out" 2>&1
rc=$?
((rc == 0)) || bad "the window did not play: exit $rc: $(cat "$work/window.out")"
[[ -z $(ls -A "$work/window") ]] || bad "the window wrote into the folder it could not lock: $(ls -A "$work/window")"
grep -q "cannot be locked against a second game; progress will not be saved" "$work/window.json" ||
  bad "the window does not tell the player why nothing is kept"

((failed == 0)) && echo "no-lock: all cases hold"
exit "$failed"
