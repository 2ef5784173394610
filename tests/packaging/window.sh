#!/usr/bin/env bash
# Under an X server: the game's window is matched to its launcher (WM_CLASS is
# the desktop entry's id, as StartupWMClass says) and shows the installed
# icon's art.
# usage: window.sh BUILD_DIR SCRATCH APP_ID   (run on an X server: tests/support/on-xvfb.sh)
set -euo pipefail
build=$1 scratch=$2 id=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$scratch" && mkdir -p "$scratch"

entry=$build/packaging/tower.desktop.in
grep -qx "StartupWMClass=$id" "$entry" || fail "the desktop entry's StartupWMClass is not $id"

SDL_AUDIODRIVER=dummy "$build/src/app/tower" --frames 100000 --mute --data-dir "$scratch" --size 320x480 \
  >"$scratch/out.txt" 2>&1 &
game=$!
trap 'kill $game 2>/dev/null || true' EXIT
win=$(timeout 30 xdotool search --sync --classname "^$id\$" | head -n1) || fail "no window of class $id"
class=$(xprop -id "$win" WM_CLASS)
[ "$class" = "WM_CLASS(STRING) = \"$id\", \"$id\"" ] || fail "WM_CLASS is: $class"

# The icon is set by the first frame; give it a moment.
for _ in $(seq 50); do
  xprop -id "$win" -notype 32c _NET_WM_ICON >"$scratch/icon.txt" 2>/dev/null || true
  grep -q '= ' "$scratch/icon.txt" && [ "$(tr -cd ',' <"$scratch/icon.txt" | wc -c)" -gt 4000 ] && break
  sleep 0.1
done
python3 - "$scratch/icon.txt" "$build/packaging/icons/64x64/apps/$id.png" <<'PY' || fail "the window icon is not the installed icon"
import struct, sys, zlib
values = [int(v, 0) for v in open(sys.argv[1]).read().split("=", 1)[1].replace(",", " ").split()]
w, h, argb = values[0], values[1], values[2:2 + values[0] * values[1]]
data = open(sys.argv[2], "rb").read()
pos, idat, width, height = 8, b"", 0, 0
while pos < len(data):
    n, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b"IHDR":
        width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        assert depth == 8 and colour == 6
    elif kind == b"IDAT":
        idat += body
    pos += 12 + n
raw, stride, rows, prev = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
for y in range(height):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - 4] if i >= 4 else 0
        b = prev[i]
        c = prev[i - 4] if i >= 4 else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line
png = [(r[i + 3] << 24) | (r[i] << 16) | (r[i + 1] << 8) | r[i + 2] for r in rows for i in range(0, stride, 4)]
if (w, h) != (width, height):
    sys.exit("window icon is %dx%d, the installed one %dx%d" % (w, h, width, height))
differ = sum(1 for p, q in zip(argb, png) if p != q)
if differ:
    sys.exit("%d of %d pixels differ" % (differ, len(png)))
PY
echo "window ok: class $id, icon ${id}.png"
