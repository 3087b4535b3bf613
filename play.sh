#!/usr/bin/env bash
# Builds the programs and starts one of them in run/, a working folder that
# starts out with copies of the sample files in data/ (never data/ itself).
set -euo pipefail
cd "$(dirname "$0")"
program=${1:-bookstore}
case "$program" in
  bookstore|Game) ;;
  *) echo "usage: ./play.sh [bookstore|Game]" >&2; exit 2 ;;
esac
missing=()
for tool in g++ cmake make; do command -v "$tool" >/dev/null || missing+=("$tool"); done
if [ ${#missing[@]} -gt 0 ]; then
  echo "缺少 / missing: ${missing[*]}" >&2
  echo "Debian/Ubuntu: sudo apt-get install g++ cmake make" >&2
  exit 1
fi
cmake -S . -B build >/dev/null
# getconf, not nproc: macOS has only the first.
cmake --build build --parallel "$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)" --target "$program"
mkdir -p run
# The user's copies stay: only a missing sample is copied.
for sample in data/*; do
  [ -e "run/${sample##*/}" ] || cp "$sample" run/
done
cd run
exec ../build/bin/"$program"
