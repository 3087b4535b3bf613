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
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target "$program" >/dev/null
mkdir -p run
cp -n data/* run/
cd run
exec ../build/bin/"$program"
