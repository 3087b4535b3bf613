#!/usr/bin/env bash
# Checks the packages as a new user would use them: the .deb unpacked into a
# scratch root plays both programs on the installed samples, lintian finds no
# error or warning in it, its manual pages render cleanly in both languages,
# it carries the licence, and the Windows zip holds text files that Notepad
# reads and plays Game.exe under Wine in its own folder; its changelog names
# the versions CHANGELOG.md names.
# Usage: packaging/check-packages.sh <linux build dir> <windows build dir>
set -euo pipefail
export LANG=C.UTF-8  # the exports are then named in UTF-8
unset LC_ALL LC_CTYPE
linux=$(realpath "$1")
windows=$(realpath "$2")
source=$(realpath "$(dirname "$0")/..")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Runs a program with scripted input in the current folder and checks that
# its screen (GBK) shows the given text.
expect_screen() {
  local text=$1 input=$2
  shift 2
  local screen
  screen=$(printf "$input" | "$@" 2>&1 | iconv -f GBK -t UTF-8)
  if ! grep -qF "$text" <<< "$screen"; then
    echo "FAILED: '$*' did not show '$text'"
    exit 1
  fi
  echo "ok: $(basename "$1") shows '$text'"
}

deb=$(ls "$linux"/moxiang_*.deb)
echo "== $deb"
dpkg-deb --info "$deb" | grep -E 'Package|Version|Depends'
dpkg -x "$deb" "$scratch/root"
mkdir "$scratch/work"
cp "$scratch/root/usr/share/moxiang/ID.txt" "$scratch/root/usr/share/moxiang/map.txt" "$scratch/work"
cd "$scratch/work"
expect_screen "1	店长" '1\n10\n0\n' "$scratch/root/usr/bin/bookstore"
test -f 书籍.txt || { echo "FAILED: no export named in UTF-8"; exit 1; }
expect_screen "城堡P：最小危险值 75，剩余血量 25" '2\n1\n0\n0\n' "$scratch/root/usr/bin/Game"

# Renders a page as man does in a locale, 80 columns wide, and checks that no
# line is wider and no run of 6 or more blanks stands inside a sentence (the
# header and footer lines, and a short tag before its paragraph, may have one).
check_page() {
  local locale=$1 section=$2 page=$3 rendered
  rendered=$(LANG=$locale LC_ALL=$locale MANWIDTH=80 MANPATH="$scratch/root/usr/share/man" \
             man "$section" "$page" 2>&1 | col -bx)
  local widest
  widest=$(LC_ALL=C.UTF-8 wc -L <<< "$rendered")
  if [ "$widest" -gt 80 ]; then echo "FAILED: $page($section) under $locale is $widest columns wide"; exit 1; fi
  local gaps
  gaps=$(sed '1d;$d' <<< "$rendered" | grep -E '[^ ] {6,}[^ ]' | grep -vE '^ {7}[^ ]{1,6} +[^ ]' || true)
  if [ -n "$gaps" ]; then echo "FAILED: $page($section) under $locale has gaps:"; echo "$gaps"; exit 1; fi
  echo "ok: $page($section) renders cleanly under $locale"
}
for locale in zh_CN.UTF-8 C.UTF-8; do
  check_page "$locale" 1 bookstore
  check_page "$locale" 6 Game
done
LC_ALL=zh_CN.UTF-8 MANPATH="$scratch/root/usr/share/man" man -w bookstore | grep -q /zh_CN/ ||
  { echo "FAILED: no Chinese page under zh_CN"; exit 1; }
LC_ALL=C.UTF-8 MANPATH="$scratch/root/usr/share/man" man -w bookstore | grep -qv /zh_CN/ ||
  { echo "FAILED: no English page"; exit 1; }
cmp -s "$scratch/root/usr/share/doc/moxiang/LICENSE" "$source/LICENSE" || { echo "FAILED: no LICENSE"; exit 1; }
grep -q '^License: Expat$' "$scratch/root/usr/share/doc/moxiang/copyright" || { echo "FAILED: copyright"; exit 1; }
tar -tzf "$linux"/moxiang-*-Linux.tar.gz | grep '/share/doc/moxiang/LICENSE$' > /dev/null || { echo "FAILED: no LICENSE in the .tar.gz"; exit 1; }
echo "ok: the licence is carried"
lintian --fail-on error,warning --suppress-tags national-encoding --allow-root "$deb"
echo "ok: lintian finds no error and no warning but the decided national-encoding"

zip=$(ls "$windows"/moxiang-*.zip)
echo "== $zip"
unzip -q "$zip" -d "$scratch/windows"
cd "$scratch/windows"/moxiang-*
ls
for text in ID.txt map.txt README.txt LICENSE.txt; do
  lines=$(wc -l < "$text")
  if [ "$lines" = 0 ] || [ "$(grep -c $'\r$' "$text")" != "$lines" ]; then echo "FAILED: $text has lines without CR LF"; exit 1; fi
done
echo "ok: text files end their lines in CR LF"
[ "$(head -c 3 README.txt | od -An -tx1 | tr -d ' ')" = efbbbf ] || { echo "FAILED: README.txt has no UTF-8 byte-order mark"; exit 1; }
echo "ok: README.txt is marked as UTF-8"
[ "$(tr -d '\r' < map.txt)" = "$(cat "$source/data/map.txt")" ] || { echo "FAILED: the zip's map.txt is not data/map.txt"; exit 1; }
# An edited sample is shipped without configuring again.
before=$(stat -c %Y "$windows/windows/map.txt")
sleep 1
touch "$source/data/map.txt"
cmake --build "$windows" --target windows_texts > /dev/null
[ "$(stat -c %Y "$windows/windows/map.txt")" != "$before" ] || { echo "FAILED: the packaged map.txt does not follow data/"; exit 1; }
echo "ok: the packaged samples follow data/"
expect_screen "城堡P：最小危险值 75，剩余血量 25" '2\r\n1\r\n0\r\n0\r\n' wine Game.exe

# The package's changelog and CHANGELOG.md name the same released versions.
debian=$(sed -n 's/^moxiang (\([^)]*\)).*/\1/p' "$source/packaging/changelog" | sort)
markdown=$(sed -n 's/^## \[\([0-9][^]]*\)\].*/\1/p' "$source/CHANGELOG.md" | sort)
[ "$debian" = "$markdown" ] || { echo "FAILED: packaging/changelog has '$debian', CHANGELOG.md '$markdown'"; exit 1; }
echo "ok: the package's changelog and CHANGELOG.md name the same versions"
