#!/usr/bin/env bash
# Whole-program figures: the bookstore started and ended at once against a
# minimal C++ program that prints one line, and the peak memory of a
# bookstore holding 10000 titles of each kind. Usage: bench/whole_program.sh [build dir]
# (by default build-release, made by the release preset: run
# cmake --preset release && cmake --build --preset release first).
set -euo pipefail
build=$(realpath "${1:-build-release}")
sample=$(realpath "$(dirname "$0")/../data/map.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

printf '#include <iostream>\nint main() { std::cout << "hello" << std::endl; }\n' > minimal.cpp
g++ -O2 minimal.cpp -o minimal
echo 0 > quit.txt

mean_ms() {  # mean wall time of 300 runs, in milliseconds
  local start end
  start=$(date +%s%N)
  for _ in $(seq 300); do "$@" < quit.txt > /dev/null 2>&1; done
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 300 / 1e6 }'
}
minimal=$(mean_ms ./minimal)
bookstore=$(mean_ms "$build/bin/bookstore")
echo "minimal program: $minimal ms, bookstore started and ended: $bookstore ms, ratio $(awk -v b="$bookstore" -v m="$minimal" 'BEGIN { printf "%.2f", b / m }')"

# 9998 more of each kind on top of the two seeds, through the console.
{
  echo 2
  for i in $(seq 9998); do echo "1 97800$i t$i 10 25.5 a$i"; done
  for i in $(seq 9998); do echo "2 97900$i p$i 10 25.5 b$i"; done
  echo 0
  echo 0
} > full.txt
/usr/bin/time -f "peak memory with 10000 titles of each kind: %M KiB" "$build/bin/bookstore" < full.txt > /dev/null 2> time.txt
tail -n 1 time.txt

# The game's map loader streams: its memory stays the same whatever the size
# of map.txt, here the sample map with 100 MB of blanks before its last road,
# and a map.txt that never ends.
mkdir big endless
{ head -n -1 "$sample"; head -c 100000000 /dev/zero | tr '\0' ' '; tail -n 1 "$sample"; } > big/map.txt
ln -s /dev/zero endless/map.txt
for dir in big endless; do
  (cd "$dir" && /usr/bin/time -f "peak memory of the game on the $dir map: %M KiB" "$build/bin/Game" < "$work/quit.txt" > /dev/null 2> time.txt; tail -n 1 time.txt)
done
