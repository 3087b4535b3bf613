#!/usr/bin/env bash
# What a new user meets first, run on a PATH that behaves as Ubuntu 24.04's
# and macOS's do: play.sh starts each program on its first and on its second
# run, the README's copy of the samples works twice in one folder, and the
# README's install from the clone gives programs that start.
set -euo pipefail
cd "$(dirname "$0")/../.."
PATH=$(bash tools/checks/portable_path.sh)
export PATH LANG=C.UTF-8
unset LC_ALL LC_CTYPE

# A program started by play.sh shows its first screen (GBK on a pipe).
expect_play() {
  local program=$1 input=$2 text=$3 screen
  screen=$(printf "$input" | ./play.sh "$program" 2>/dev/null | iconv -f GBK -t UTF-8) || true
  grep -qF "$text" <<< "$screen" || { echo "FAILED: ./play.sh $program did not start it"; exit 1; }
}

rm -rf run
for run in first second; do
  expect_play bookstore '1\n0\n' "欢迎使用墨香阁典籍出纳登记总台"
  expect_play Game '0\n' "欢迎来到远征秘境游戏"
  echo "ok: play.sh starts both programs on its $run run"
done
cmp -s data/map.txt run/map.txt || { echo "FAILED: run/ lost its copy of map.txt"; exit 1; }

copy=$(grep -m1 -E '^for f in ID.txt map.txt; do' README.md)
copy=${copy//\/usr\/share\/moxiang/$PWD/data}  # the samples as installed
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo changed > "$work/ID.txt"
for run in first second; do
  (cd "$work" && eval "$copy")
done
[ "$(cat "$work/ID.txt")" = changed ] && cmp -s data/map.txt "$work/map.txt" ||
  { echo "FAILED: the README's copy of the samples"; exit 1; }
echo "ok: the README's copy of the samples keeps what is there and adds what is not"

# The README's install from the clone, into a prefix of its own.
install_line=$(grep -m1 -E '^cmake -S \. -B build && cmake --build build && cmake --install build --prefix ~/.local$' README.md)
prefix=$(mktemp -d)
eval "${install_line/\~\/.local/$prefix}" > /dev/null
(cd "$work" && rm -f ID.txt map.txt && cp "$prefix/share/moxiang/ID.txt" "$prefix/share/moxiang/map.txt" . &&
  printf '1\n0\n' | "$prefix/bin/bookstore" | iconv -f GBK -t UTF-8 | grep -qF "欢迎使用墨香阁典籍出纳登记总台") ||
  { echo "FAILED: the README's install from the clone"; exit 1; }
ls "$prefix"/share/man/man1/bookstore.1* > /dev/null || { echo "FAILED: no manual page installed"; exit 1; }
rm -rf "$prefix"
echo "ok: the README's install from the clone installs programs, samples and pages that work"
