#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks its control data,
# its contents, what lintian says of it, and that the program unpacked from it
# plays.
# usage: deb.sh BUILD_DIR SCRATCH VERSION REVISION APP_ID
set -euo pipefail
build=$1 scratch=$2 version=$3 revision=$4 id=$5

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$scratch"
mkdir -p "$scratch"
"${CPACK:-cpack}" --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.txt" 2>&1 ||
  { cat "$scratch/cpack.txt" >&2; fail "cpack failed"; }
arch=$(dpkg --print-architecture)
deb=$scratch/out/tower_${version}-${revision}_${arch}.deb
[ -s "$deb" ] || fail "no $(basename "$deb"): $(ls "$scratch/out")"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tower ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version-$revision" ] || fail "Version is '$(field Version)'"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)'"
[[ $(field Maintainer) =~ .+\<.+@.+\> ]] || fail "Maintainer is '$(field Maintainer)'"
dpkg-deb --info "$deb" >/dev/null || fail "dpkg-deb cannot read the control data"

# Nothing runs on install or removal, so removal cannot reach a player's files.
ctrl=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')
[ "$ctrl" = "control md5sums " ] || fail "control area holds: $ctrl"

# Exactly the installed files, owned by root, the program executable.
dpkg-deb --contents "$deb" >"$scratch/contents.txt"
files=$(awk '$1 !~ /^d/ {print $6}' "$scratch/contents.txt" | sort)
expected=$(printf '%s\n' ./usr/games/tower ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
  ./usr/share/man/man6/tower.6.gz ./usr/share/icons/hicolor/{48x48,64x64,128x128,256x256}/apps/$id.png \
  ./usr/share/doc/tower/copyright ./usr/share/doc/tower/changelog.Debian.gz ./usr/share/lintian/overrides/tower | sort)
[ "$files" = "$expected" ] || { diff <(echo "$expected") <(echo "$files") >&2 || true; fail "unexpected contents"; }
awk '$2 != "root/root" {bad = 1; print "not root-owned: " $0} END {exit bad}' "$scratch/contents.txt" >&2 ||
  fail "files not owned by root"
grep -qE '^-rwxr-xr-x .* \./usr/games/tower$' "$scratch/contents.txt" || fail "usr/games/tower is not executable by all"

# lintian, as strict as it goes: an error or a warning fails; the info and
# pedantic tags that stay are listed in tests/packaging/lintian-kept.txt with
# why, and a new one fails too, so each is looked at once.
lintian -I -E --pedantic --fail-on error,warning "$deb" >"$scratch/lintian.txt" 2>"$scratch/lintian-err.txt" ||
  { cat "$scratch/lintian.txt" "$scratch/lintian-err.txt" >&2; fail "lintian found errors or warnings"; }
kept=$(dirname "$0")/lintian-kept.txt
while read -r level _ tag _; do
  grep -qE "^${tag}( |$)" "$kept" || { cat "$scratch/lintian.txt" >&2; fail "lintian tag $level $tag is not in $kept"; }
done < <(grep -E '^[A-Z]: ' "$scratch/lintian.txt")

# The copyright file is machine-readable and names the game and what is in it.
copyright=$scratch/root/usr/share/doc/tower/copyright
dpkg-deb -x "$deb" "$scratch/root"
head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
for name in "2026 the Tower developers" "All rights reserved." SDL2 SDL2_ttf FreeType Box2D DejaVu "GCC RUNTIME LIBRARY"; do
  grep -qF "$name" "$copyright" || fail "the copyright file lacks $name"
done
zcat "$scratch/root/usr/share/doc/tower/changelog.Debian.gz" | sed -n 1p | grep -qF "tower ($version-$revision)" ||
  fail "the changelog's top entry is not $version-$revision"
grep -qx "Exec=/usr/games/tower" "$scratch/root/usr/share/applications/$id.desktop" || fail "Exec is not /usr/games/tower"
grep -qx "StartupWMClass=$id" "$scratch/root/usr/share/applications/$id.desktop" || fail "StartupWMClass is not $id"

# Every library the binary loads is a dependency, through the package that
# ships it here; the font and GL, which it opens at run time, by hand.
bin=$scratch/root/usr/games/tower
depends=$(field Depends)
depends_names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/ //g')
for p in fonts-dejavu-core libgl1 libegl1; do
  grep -qxF "$p" <<<"$depends_names" || fail "Depends lacks $p: $depends"
done
# Resolved as the loader does, so a same-named library of another
# architecture does not count.
owner() {
  local path=$1
  dpkg -S "$path" 2>/dev/null || dpkg -S "${path#/usr}" 2>/dev/null || dpkg -S "/usr$path" 2>/dev/null || true
}
loaded=$(ldd "$bin")
for soname in $(readelf -d "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
  # The dynamic loader itself is listed by its path alone.
  path=$(awk -v s="$soname" '($1 == s && $2 == "=>") {print $3} ($1 ~ "/" s "$") {print $1}' <<<"$loaded" | head -n1)
  [ -n "$path" ] || fail "the loader finds no $soname"
  pkg=$(owner "$path" | head -n1 | cut -d: -f1)
  [ -n "$pkg" ] || fail "no package here ships $path"
  grep -qxF "$pkg" <<<"$depends_names" || fail "$soname comes from $pkg, which Depends lacks: $depends"
done

# The unpacked program runs on its own.
[ "$("$bin" --version | sed -n 1p)" = "tower $version" ] || fail "--version printed '$("$bin" --version)'"
"$bin" --headless --autoplay good --rounds 1 --seed 7 --data-dir "$scratch/data" >"$scratch/round.txt"
grep -q "round 1: blocks" "$scratch/round.txt" || fail "no round was played"
[ -s "$scratch/data/data.dat" ] || fail "the round left no save"
echo "package ok: $deb"
