#!/usr/bin/env bash
# The GBK-literal tool takes any valid C++: each program in
# tools/gbk_literals/cases/, compiled
# by g++ with a GBK execution charset and by clang++ from the tool's copy,
# prints the same bytes; again with CR LF line ends. Needs g++, clang++ and
# iconv's GBK.
set -euo pipefail
here=$(cd "$(dirname "$0")/../gbk_literals" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/gbk-literals.XXXXXX")
trap 'rm -rf "$work"' EXIT
g++ -std=c++17 -O1 "$here/gbk_literals.cpp" -o "$work/tool"
passed=0 failed=0
for source in "$here"/cases/*.cpp; do
  for ends in lf crlf; do
    name=$(basename "$source" .cpp)-$ends
    if [ "$ends" = crlf ]; then sed 's/$/\r/' "$source" > "$work/$name.cpp"; else cp "$source" "$work/$name.cpp"; fi
    if g++ -std=c++17 -finput-charset=UTF-8 -fexec-charset=GBK -w "$work/$name.cpp" -o "$work/$name.gcc" &&
       "$work/tool" "$work/$name.cpp" "$work/$name.copy.cpp" &&
       clang++ -std=c++17 -w "$work/$name.copy.cpp" -o "$work/$name.clang" &&
       "$work/$name.gcc" > "$work/$name.gcc.out" && "$work/$name.clang" > "$work/$name.clang.out" &&
       cmp "$work/$name.gcc.out" "$work/$name.clang.out"; then
      passed=$((passed + 1))
    else
      echo "FAILED: $name"
      failed=$((failed + 1))
    fi
  done
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
