#!/usr/bin/env bash
# What a new user meets first, run on a PATH that behaves as Ubuntu 24.04's
# and macOS's do: play.sh starts each program on its first and on its second
# run, and the README's copy of the samples works twice in one folder.
set -euo pipefail
cd "$(dirname "$0")/.."
PATH=$(bash tests/portable_path.sh)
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
