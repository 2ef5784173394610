#!/usr/bin/env bash
# The data folder as a player's machine may hold it, tried with the real
# program: odd preferences files, FIFOs, planted links and a second game on
# the same folder. None may cost the player a record or write elsewhere.
#
#   tests/soak/data_folder.sh TOWER WORK
set -uo pipefail
tower=$1
work=$2
rm -rf "$work"
mkdir -p "$work/outside"
failed=0
bad() {
  echo "data-folder: $*" >&2
  failed=1
}
gold_of() { "$tower" --check-save --data-dir "$1" 2>/dev/null | sed -n 's/.*gold \(-\?[0-9]*\),.*/\1/p'; }
lobby() { timeout 20 "$tower" --headless --frames 5 --data-dir "$1" >/dev/null 2>"$1.err"; }
# A folder whose save holds 500 gold (a first run, then 400 saves of one more each).
# Waits for the first game to hold the folder; on a busy machine its start may take seconds.
wait_first_save() {
  for _ in $(seq 1 3000); do
    grep -q "first save done" "$1" && return 0
    sleep 0.01
  done
  bad "the first game never reported its first save: $(cat "$1")"
}
good_folder() {
  mkdir -p "$1"
  "$tower" --headless --save-loop 400 --data-dir "$1" >/dev/null 2>&1 || bad "$1: the save loop failed"
  [[ $(gold_of "$1") == 500 ]] || bad "$1: the set-up save does not hold 500 gold"
}

# FIFOs: nothing may wait on them.
d=$work/fifo-save
mkdir -p "$d" && mkfifo "$d/data.dat"
timeout 20 "$tower" --check-save --data-dir "$d" >/dev/null 2>&1
rc=$?
((rc == 3)) || bad "--check-save on a FIFO data.dat: exit $rc (124 is a hang), expected 3"
lobby "$d" || bad "the lobby with a FIFO data.dat: exit $? ($(cat "$d.err"))"
[[ -f $d/data.dat && ! -p $d/data.dat ]] || bad "the FIFO data.dat was not set aside for a fresh save"

d=$work/fifo-prefs
good_folder "$d"
rm -f "$d/prefs.txt" && mkfifo "$d/prefs.txt"
lobby "$d" || bad "the lobby with a FIFO prefs.txt: exit $? ($(cat "$d.err"))"
[[ $(gold_of "$d") == 500 ]] || bad "a FIFO prefs.txt cost the save its gold: $(gold_of "$d")"

# Preferences in any state leave a good save as it is, start after start.
for variant in missing empty garbage escape folder; do
  d=$work/prefs-$variant
  good_folder "$d"
  rm -f "$d/prefs.txt"
  case $variant in
    empty) : >"$d/prefs.txt" ;;
    garbage) head -c 300 /dev/urandom >"$d/prefs.txt" ;;
    escape) printf 'game=\\q\n' >"$d/prefs.txt" ;;
    folder) mkdir "$d/prefs.txt" ;;
  esac
  for start in 1 2; do
    lobby "$d" || bad "prefs $variant, start $start: exit $?"
    [[ $(gold_of "$d") == 500 ]] || bad "prefs $variant, start $start: the save now holds $(gold_of "$d") gold"
  done
  compgen -G "$d/data.dat.*" >/dev/null && bad "prefs $variant: the good save was set aside"
done

# Links planted at every name the game writes lead nowhere.
d=$work/links
good_folder "$d"
rm -f "$d/prefs.txt" "$d/tower.log" "$d/tower.lock"
for name in data.dat.tmp prefs.txt.tmp tower.log tower.lock; do
  echo precious >"$work/outside/$name"
  ln -s "$work/outside/$name" "$d/$name"
done
"$tower" --headless --save-loop 3 --data-dir "$d" >/dev/null 2>&1 || bad "the save loop among planted links failed"
for name in data.dat.tmp prefs.txt.tmp tower.log tower.lock; do
  [[ $(cat "$work/outside/$name") == precious ]] || bad "a write went through the link at $name"
done
[[ -f $d/data.dat && ! -L $d/data.dat ]] || bad "data.dat is no longer a plain file"
[[ $(gold_of "$d") == 503 ]] || bad "the save among planted links holds $(gold_of "$d") gold, expected 503"

# A second game on the same folder is turned away and writes nothing.
d=$work/two-games
good_folder "$d"
"$tower" --headless --save-loop 0 --data-dir "$d" >"$work/first.out" 2>&1 &
first=$!
wait_first_save "$work/first.out"
log_before=$(cat "$d/tower.log" 2>/dev/null)
prefs_before=$(cat "$d/prefs.txt" 2>/dev/null)
for args in "--headless --save-loop 50" "--headless --frames 5" "--check-save"; do
  # shellcheck disable=SC2086
  "$tower" $args --data-dir "$d" >"$work/second.out" 2>&1
  rc=$?
  ((rc != 0)) || bad "a second game ($args) ran on a folder in use"
  grep -q "another game is using the data folder" "$work/second.out" || bad "no clear message for $args: $(cat "$work/second.out")"
done
[[ $(cat "$d/tower.log" 2>/dev/null) == "$log_before" ]] || bad "the second game wrote to the log"
[[ $(cat "$d/prefs.txt" 2>/dev/null) == "$prefs_before" ]] || bad "the second game wrote the preferences"
kill -9 "$first" 2>/dev/null
wait "$first" 2>/dev/null
gold=$(gold_of "$d")
((gold > 500)) || bad "the first game's saves are lost: $gold gold"
"$tower" --headless --save-loop 10 --data-dir "$d" >/dev/null 2>&1 || bad "the folder is not free again after the first game ended"
[[ $(gold_of "$d") == $((gold + 10)) ]] || bad "after the first game, 10 saves give $(gold_of "$d"), expected $((gold + 10))"
compgen -G "$d/*.tmp*" >/dev/null && bad "a temp file of the killed game is still there: $(ls "$d")"

# Whatever sits at tower.lock, or is deleted from there, a second game is still turned away.
for variant in folder fifo device deleted; do
  d=$work/lock-$variant
  good_folder "$d"
  rm -f "$d/tower.lock"
  case $variant in
    folder) mkdir "$d/tower.lock" ;;
    fifo) mkfifo "$d/tower.lock" ;;
    device) mknod "$d/tower.lock" c 1 3 2>/dev/null || ln -s /dev/null "$d/tower.lock" ;;
  esac
  "$tower" --headless --save-loop 0 --data-dir "$d" >"$work/first.out" 2>&1 &
  first=$!
  wait_first_save "$work/first.out"
  [[ $variant == deleted ]] && rm -f "$d/tower.lock"
  timeout 20 "$tower" --headless --save-loop 50 --data-dir "$d" >"$work/second.out" 2>&1
  rc=$?
  ((rc != 0)) || bad "tower.lock $variant: a second game ran beside the first"
  grep -q "another game is using the data folder" "$work/second.out" || bad "tower.lock $variant: $(cat "$work/second.out")"
  kill -9 "$first" 2>/dev/null
  wait "$first" 2>/dev/null
done

# Start-up removes the temp names of the game's own files, and nobody else's.
d=$work/temps
good_folder "$d"
others=(thesis.docx.tmp photo.jpg.tmp-20240101-1 notes.tmp-1-2 tower.log.tmp)
for name in "${others[@]}"; do echo "not the game's" >"$d/$name"; done
for name in data.dat.tmp data.dat.tmp-4242-0 prefs.txt.tmp-1-7; do echo half >"$d/$name"; done
lobby "$d" || bad "the lobby among temp files: exit $?"
for name in "${others[@]}"; do
  [[ $(cat "$d/$name" 2>/dev/null) == "not the game's" ]] || bad "start-up removed $name"
done
for name in data.dat.tmp data.dat.tmp-4242-0 prefs.txt.tmp-1-7; do
  [[ -e $d/$name ]] && bad "start-up left the game's own temp file $name"
done

# Dumps and reports never land in the data folder.
d=$work/dump-inside
good_folder "$d"
save_before=$(md5sum <"$d/data.dat")
for target in "$d/data.dat" "$d/new-dump.json" "$work/dump-inside/../dump-inside/x.json"; do
  "$tower" --headless --frames 3 --data-dir "$d" --dump-at-exit "$target" >"$work/dump.out" 2>&1
  rc=$?
  ((rc != 0)) || bad "--dump-at-exit $target inside the data folder exited 0"
  grep -q "inside the game's data folder" "$work/dump.out" || bad "no clear message for --dump-at-exit $target: $(cat "$work/dump.out")"
done
[[ $(md5sum <"$d/data.dat") == "$save_before" ]] || bad "a dump was written over the save"
[[ -e $d/new-dump.json || -e $d/x.json ]] && bad "a dump landed in the data folder"
printf 'wait 2\ndump %s\n' "$d/data.dat" | "$tower" --headless --script - --data-dir "$d" >"$work/dump.out" 2>&1 &&
  bad "a script's dump into the data folder succeeded"
[[ $(md5sum <"$d/data.dat") == "$save_before" ]] || bad "a script's dump was written over the save"
"$tower" --headless --frames 3 --data-dir "$d" --dump-at-exit "$work/outside/dump.json" >/dev/null 2>&1 &&
  [[ -s $work/outside/dump.json ]] || bad "a dump outside the data folder failed"

((failed == 0)) && echo "data-folder: all cases hold"
exit $failed
