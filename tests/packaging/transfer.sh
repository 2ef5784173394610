#!/usr/bin/env bash
# --export and --import through the real program: a save goes out byte for
# byte, comes into another folder byte for byte with the record it replaces
# kept aside, a file that is no save changes nothing, and neither runs while
# another game holds the folder.
# usage: transfer.sh TOWER SCRATCH
set -uo pipefail
bin=$1 scratch=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$scratch" && mkdir -p "$scratch/a" "$scratch/b"
a=$scratch/a b=$scratch/b

"$bin" --headless --autoplay perfect --rounds 1 --seed 5 --data-dir "$a" >/dev/null || fail "no round in a"
"$bin" --headless --autoplay miss --rounds 1 --seed 6 --data-dir "$b" >/dev/null || fail "no round in b"
cp "$b/data.dat" "$scratch/b-before.dat"

"$bin" --export "$scratch/out.dat" --data-dir "$a" >"$scratch/export.txt" || fail "--export failed"
cmp -s "$a/data.dat" "$scratch/out.dat" || fail "the export is not the save, byte for byte"
grep -q "exported the save" "$scratch/export.txt" || fail "--export said: $(cat "$scratch/export.txt")"

"$bin" --import "$scratch/out.dat" --data-dir "$b" >"$scratch/import.txt" || fail "--import failed"
cmp -s "$scratch/out.dat" "$b/data.dat" || fail "the import is not the file, byte for byte"
gold=$("$bin" --check-save --data-dir "$b" | sed -n 's/.*gold \([0-9]*\).*/\1/p')
grep -q "gold $gold" "$scratch/import.txt" || fail "--import said: $(cat "$scratch/import.txt")"
kept=$(ls "$b" | grep '^data\.dat\.before-import' | head -n1)
[ -n "$kept" ] && cmp -s "$b/$kept" "$scratch/b-before.dat" || fail "the replaced save is not kept aside as it was"

# Back again: the imported save exports as the same bytes.
"$bin" --export "$scratch/back.dat" --data-dir "$b" >/dev/null || fail "--export of the import failed"
cmp -s "$scratch/back.dat" "$scratch/out.dat" || fail "the save did not come back byte for byte"

# An existing export is replaced whole, never written through a link.
echo precious >"$scratch/precious"
ln -s "$scratch/precious" "$scratch/link.dat"
"$bin" --export "$scratch/link.dat" --data-dir "$a" >/dev/null || fail "--export over a link failed"
[ "$(cat "$scratch/precious")" = precious ] || fail "--export wrote through a link"

# Not a save, too large, a folder, missing: refused (exit 1), nothing changed.
cp "$b/data.dat" "$scratch/b-now.dat"
echo "not a save" >"$scratch/junk.dat"
head -c 1048577 /dev/zero >"$scratch/huge.dat"
for f in "$scratch/junk.dat" "$scratch/huge.dat" "$scratch" "$scratch/missing.dat"; do
  "$bin" --import "$f" --data-dir "$b" >/dev/null 2>"$scratch/err.txt"
  code=$?
  [ "$code" = 1 ] || fail "--import $f exited $code"
  cmp -s "$b/data.dat" "$scratch/b-now.dat" || fail "--import $f changed the save"
done
"$bin" --export "$scratch/none.dat" --data-dir "$scratch/empty-folder" >/dev/null 2>&1 && fail "--export of a missing folder"
mkdir -p "$scratch/empty"
"$bin" --export "$scratch/none.dat" --data-dir "$scratch/empty" >/dev/null 2>"$scratch/err.txt"
[ $? = 1 ] || fail "--export with no save did not exit 1"

# While another game holds the folder, both are refused and the folder stays as it is.
"$bin" --headless --save-loop 0 --data-dir "$b" >"$scratch/loop.txt" 2>&1 &
loop=$!
trap 'kill $loop 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q "first save done" "$scratch/loop.txt" && break; sleep 0.05; done
grep -q "first save done" "$scratch/loop.txt" || fail "the holding game did not start"
for action in --import --export; do
  "$bin" $action "$scratch/out.dat" --data-dir "$b" >/dev/null 2>"$scratch/err.txt"
  code=$?
  [ "$code" = 2 ] || fail "$action while another game holds the folder exited $code"
  grep -q "another game is using the data folder" "$scratch/err.txt" || fail "$action said: $(cat "$scratch/err.txt")"
done
cmp -s "$scratch/out.dat" "$scratch/back.dat" || fail "a refused --export wrote its file"
echo "export and import ok"
