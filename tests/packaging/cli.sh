#!/usr/bin/env bash
# The program's command line as a user meets it: the GNU short forms, "--",
# --version and --licences, failed writes of what it prints, and error
# messages that stay short whatever they quote.
# usage: cli.sh TOWER SCRATCH
set -uo pipefail
bin=$1 scratch=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$scratch" && mkdir -p "$scratch"

# -h is --help, -V is --version.
[ "$("$bin" -h)" = "$("$bin" --help)" ] || fail "-h differs from --help"
[ "$("$bin" -V)" = "$("$bin" --version)" ] || fail "-V differs from --version"
version=$("$bin" --version)
[[ $(sed -n 1p <<<"$version") =~ ^tower\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "first line of --version: $version"
[[ $(sed -n 2p <<<"$version") =~ ^Copyright\ [0-9]{4}\ the\ Tower\ developers$ ]] || fail "no copyright line: $version"
[ "$(sed -n 3p <<<"$version")" = "All rights reserved." ] || fail "no licence line: $version"
"$bin" --help | grep -qE '^  -h, --help ' || fail "--help does not show -h"

# A failed write of what was asked for is a failure (exit 1), never a silent 0.
for args in --help -h --version -V --licences; do
  "$bin" $args >/dev/full 2>"$scratch/err.txt"
  code=$?
  [ "$code" = 1 ] || fail "$args >/dev/full exited $code"
  grep -q "could not write" "$scratch/err.txt" || fail "$args >/dev/full said: $(cat "$scratch/err.txt")"
done

# "--" ends the flags: the flags before it count, anything after it is refused.
"$bin" --headless --frames 2 --data-dir "$scratch/data" -- >/dev/null 2>"$scratch/err.txt" ||
  fail "a trailing -- was refused: $(cat "$scratch/err.txt")"
"$bin" --headless --frames 2 -- --data-dir "$scratch/data" >/dev/null 2>"$scratch/err.txt"
[ $? = 2 ] || fail "a flag after -- was taken"
grep -q 'unexpected argument "--data-dir"' "$scratch/err.txt" || fail "after --: $(cat "$scratch/err.txt")"

# A huge value is quoted by its first 80 bytes, with its size.
huge=$(head -c 100000 /dev/zero | tr '\0' 'v')
for args in "--frames $huge" "--device $huge" "--$huge" "$huge"; do
  # shellcheck disable=SC2086
  "$bin" $args >/dev/null 2>"$scratch/err.txt"
  [ $? = 2 ] || fail "a bad huge value did not exit 2"
  size=$(wc -c <"$scratch/err.txt")
  [ "$size" -lt 300 ] || fail "a bad ${#args}-byte argument gave a $size-byte message"
  grep -qE '\.\.\." \(10000[0-9] bytes\)' "$scratch/err.txt" || fail "message: $(head -c 300 "$scratch/err.txt")"
done

# --licences names the game's own lines and every component, and a licence text.
"$bin" --licences >"$scratch/licences.txt" || fail "--licences failed"
for name in "Copyright 2026 the Tower developers" "All rights reserved." "SDL2 " "SDL2_ttf" "FreeType" "Box2D" \
  "DejaVu" "musl" "libc++" "Emscripten" "GCC runtime" "Permission is granted to anyone to use this software" \
  "The FreeType Project LICENSE" "Apache License"; do
  grep -qF "$name" "$scratch/licences.txt" || fail "--licences lacks $name"
done
echo "command line ok"
