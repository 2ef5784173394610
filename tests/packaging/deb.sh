#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks its control data,
# its contents, and that the program unpacked from it plays.
# usage: deb.sh BUILD_DIR SCRATCH VERSION APP_ID
set -euo pipefail
build=$1 scratch=$2 version=$3 id=$4

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$scratch"
mkdir -p "$scratch"
"${CPACK:-cpack}" --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.txt" 2>&1 ||
  { cat "$scratch/cpack.txt" >&2; fail "cpack failed"; }
arch=$(dpkg --print-architecture)
deb=$scratch/out/tower_${version}_${arch}.deb
[ -s "$deb" ] || fail "no $(basename "$deb"): $(ls "$scratch/out")"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tower ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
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
expected=$(printf '%s\n' ./usr/bin/tower ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
  ./usr/share/man/man6/tower.6.gz ./usr/share/icons/hicolor/{48x48,64x64,128x128,256x256}/apps/$id.png | sort)
[ "$files" = "$expected" ] || { diff <(echo "$expected") <(echo "$files") >&2 || true; fail "unexpected contents"; }
awk '$2 != "root/root" {bad = 1; print "not root-owned: " $0} END {exit bad}' "$scratch/contents.txt" >&2 ||
  fail "files not owned by root"
grep -qE '^-rwxr-xr-x .* \./usr/bin/tower$' "$scratch/contents.txt" || fail "usr/bin/tower is not executable by all"

# Every library the binary loads is a dependency, through the package that
# ships it here; the font and GL, which it opens at run time, by hand.
dpkg-deb -x "$deb" "$scratch/root"
bin=$scratch/root/usr/bin/tower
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
  path=$(awk -v s="$soname" '$1 == s && $2 == "=>" {print $3}' <<<"$loaded")
  [ -n "$path" ] || fail "the loader finds no $soname"
  pkg=$(owner "$path" | head -n1 | cut -d: -f1)
  [ -n "$pkg" ] || fail "no package here ships $path"
  grep -qxF "$pkg" <<<"$depends_names" || fail "$soname comes from $pkg, which Depends lacks: $depends"
done

# The unpacked program runs on its own.
[ "$("$bin" --version | head -n1)" = "tower $version" ] || fail "--version printed '$("$bin" --version)'"
"$bin" --headless --autoplay good --rounds 1 --seed 7 --data-dir "$scratch/data" >"$scratch/round.txt"
grep -q "round 1: blocks" "$scratch/round.txt" || fail "no round was played"
[ -s "$scratch/data/data.dat" ] || fail "the round left no save"
echo "package ok: $deb"
