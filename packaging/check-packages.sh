#!/usr/bin/env bash
# Checks the packages as a new user would use them: the .deb unpacked into a
# scratch root plays both programs on the installed samples, lintian finds no
# error in it, and the Windows zip plays Game.exe under Wine in its own folder.
# Usage: packaging/check-packages.sh <linux build dir> <windows build dir>
set -euo pipefail
export LANG=C.UTF-8  # the exports are then named in UTF-8
unset LC_ALL LC_CTYPE
linux=$(realpath "$1")
windows=$(realpath "$2")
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
zgrep -q '^\.TH BOOKSTORE 1' "$scratch/root/usr/share/man/man1/bookstore.1.gz"
zgrep -q '^\.TH GAME 6' "$scratch/root/usr/share/man/man6/Game.6.gz"
echo "ok: manual pages"
lintian --fail-on error --allow-root "$deb"
echo "ok: lintian finds no error"

zip=$(ls "$windows"/moxiang-*.zip)
echo "== $zip"
unzip -q "$zip" -d "$scratch/windows"
cd "$scratch/windows"/moxiang-*
ls
for text in ID.txt map.txt README.txt; do
  lines=$(wc -l < "$text")
  if [ "$lines" = 0 ] || [ "$(grep -c $'\r$' "$text")" != "$lines" ]; then echo "FAILED: $text has lines without CR LF"; exit 1; fi
done
echo "ok: text files end their lines in CR LF"
expect_screen "城堡P：最小危险值 75，剩余血量 25" '2\r\n1\r\n0\r\n0\r\n' wine Game.exe
