#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop would
# read from it, then runs the installed program away from the build tree.
# usage: install-tree.sh BUILD_DIR SCRATCH APP_ID ICON_SIZE...
set -euo pipefail
build=$1 scratch=$2 id=$3
shift 3
sizes=("$@")

fail() { echo "FAIL: $*" >&2; exit 1; }
root=$(cd "$(dirname "$0")/../.." && pwd)

rm -rf "$scratch"
mkdir -p "$scratch"
prefix=$scratch/prefix
"${CMAKE:-cmake}" --install "$build" --prefix "$prefix" >/dev/null

bin=$prefix/games/tower
desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
man=$prefix/share/man/man6/tower.6.gz
[ -x "$bin" ] || fail "no program at games/tower"
for f in "$desktop" "$metainfo" "$man"; do [ -s "$f" ] || fail "missing ${f#"$prefix"/}"; done

desktop-file-validate "$desktop" || fail "desktop entry does not validate"
appstreamcli validate --no-net "$metainfo" >"$scratch/appstream.txt" 2>&1 ||
  { cat "$scratch/appstream.txt" >&2; fail "metainfo does not validate"; }

# The entry launches the installed program by name and shows the installed icon.
grep -qx "Exec=$bin" "$desktop" || fail "Exec is not the installed program"
grep -qx "StartupWMClass=$id" "$desktop" || fail "StartupWMClass is not $id"
[ -s "$prefix/share/doc/tower/copyright" ] || fail "no copyright file"
grep -qx "Icon=$id" "$desktop" || fail "Icon is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "metainfo launches another entry"

# Every language the game ships speaks in the menus too: the entry's comment and
# the store text carry each catalogue's translation.
for lang in $(grep -v '^#' "$root/po/LINGUAS"); do
  grep -q "^Comment\[$lang\]=." "$desktop" || fail "desktop entry has no $lang comment"
  grep -q "<summary xml:lang=\"$lang\">" "$metainfo" || fail "metainfo has no $lang summary"
done

# Each icon is an RGBA PNG of its folder's size.
for s in "${sizes[@]}"; do
  png=$prefix/share/icons/hicolor/${s}x${s}/apps/$id.png
  [ -s "$png" ] || fail "no ${s}px icon"
  [ "$(od -An -tx1 -N8 "$png" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "${s}px icon is not a PNG"
  read -r w0 w1 w2 w3 h0 h1 h2 h3 _ colour < <(od -An -tu1 -j16 -N10 "$png")
  w=$(( (w0 << 24) | (w1 << 16) | (w2 << 8) | w3 )) h=$(( (h0 << 24) | (h1 << 16) | (h2 << 8) | h3 ))
  [ "$w" = "$s" ] && [ "$h" = "$s" ] || fail "${s}px icon is ${w}x${h}"
  [ "$colour" = 6 ] || fail "${s}px icon has no alpha (colour type $colour)"
done

# The manual page renders without warnings and lists every flag that --help does.
zcat "$man" | groff -man -Tascii -ww -rLL=200n -P-cbou >"$scratch/man.txt" 2>"$scratch/man-warnings.txt"
[ ! -s "$scratch/man-warnings.txt" ] || { cat "$scratch/man-warnings.txt" >&2; fail "manual page has warnings"; }
flags=$("$bin" --help | grep -oE '^  --[a-z-]+' | tr -d ' ')
[ -n "$flags" ] || fail "--help lists no flags"
for f in $flags; do
  grep -qE "^ +$f( |$)" "$scratch/man.txt" || fail "manual page lacks $f"
done

# From an unrelated folder, with no data folder given: the save lands in the
# per-user folder and nothing in the working folder.
work=$scratch/elsewhere
mkdir -p "$work" "$scratch/home"
cd "$work"
version=$(env -u TOWER_DATA_DIR "$bin" --version)
[[ $version =~ ^tower\ [0-9]+\.[0-9]+ ]] || fail "--version printed '$version'"
env -u TOWER_DATA_DIR HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/data" \
  "$bin" --headless --autoplay good --rounds 1 --seed 7 >"$scratch/round.txt"
grep -q "round 1: blocks" "$scratch/round.txt" || fail "no round was played"
[ -s "$scratch/home/data/tower/data.dat" ] || fail "no save in the per-user folder"
[ -z "$(ls -A "$work")" ] || fail "the program wrote into the working folder: $(ls -A "$work")"

# A window comes up and draws its text with the font fontconfig finds. The GL
# driver keeps memory past exit that the leak checker cannot place.
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
  env -u TOWER_DATA_DIR HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/data" \
  "$bin" --frames 3 --mute --screenshot "$scratch/shot.png" >/dev/null
[ -s "$scratch/shot.png" ] || fail "the installed program drew no window"
echo "install tree ok: $prefix"
