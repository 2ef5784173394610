#!/usr/bin/env bash
# Under an X server: real key events (xdotool) reach the game's window and
# play: Right moves the key cursor, a held Space starts a block at it and a
# release drops it, which charges for it.
# usage: key_window.sh TOWER SCRATCH   (run inside xvfb-run)
set -euo pipefail
tower=$1 scratch=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$scratch" && mkdir -p "$scratch/data"

SDL_AUDIODRIVER=dummy "$tower" --scene Game --mute --seed 5 --size 480x640 --data-dir "$scratch/data" \
  --dump-at-exit "$scratch/dump.json" >"$scratch/out.txt" 2>&1 &
game=$!
trap 'kill $game 2>/dev/null || true' EXIT
win=$(timeout 30 xdotool search --sync --pid "$game" | head -n1) || fail "no window"
sleep 1  # the round's first frames
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key Right
sleep 0.3
xdotool keydown space
sleep 0.8
xdotool keyup space
sleep 1.5
# SDL turns the signal into a quit, so the run ends normally and dumps.
kill -TERM "$game"
wait "$game" || fail "the game ended with $?: $(cat "$scratch/out.txt")"
trap - EXIT
python3 - "$scratch/dump.json" <<'PY' || fail "the keys did not play"
import json, sys
d = json.load(open(sys.argv[1]))
s = d["state"]
assert d["scene"] == "Game", d["scene"]
assert s["GameMain.hight"] == 4.5, "no block was dropped: GameMain.hight %r" % s["GameMain.hight"]
assert s["UiController.Money"] < 1000, "nothing was charged: %r" % s["UiController.Money"]
cursor = [o for o in d["objects"] if o["name"] == "KeyCursor"]
assert cursor, "the key cursor was never shown"
print("key-window: a block dropped by keys, money %s, cursor at x %.2f" % (s["UiController.Money"], cursor[0]["pos"][0]))
PY
