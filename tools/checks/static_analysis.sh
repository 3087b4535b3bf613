#!/usr/bin/env bash
# Static analysis of our own sources (not GoogleTest's): cppcheck, whose
# unusedFunction finds dead code, and clang-tidy with the checks in
# .clang-tidy over every build given that is there: the native one and the
# Windows cross build (clang parses it against the MinGW-w64 headers); a
# build that is not there is named as skipped. Both must report nothing, and
# only what they find is printed. Usage: tools/checks/static_analysis.sh <build
# dir>... (builds configured with CMAKE_EXPORT_COMPILE_COMMANDS, as the
# presets do).
set -euo pipefail
cd "$(dirname "$0")/../.."

cppcheck --quiet --inline-suppr --enable=warning,portability,unusedFunction --std=c++17 \
  --error-exitcode=1 -I platform/include -I platform -I bookstore -I game bookstore game platform
echo "ok: cppcheck reports nothing"

for build in "$@"; do
  if [ ! -f "$build/compile_commands.json" ]; then
    echo "skipped: $build (no build there; configure it with its preset first)"
    continue
  fi
  # The sources this build compiles, as it compiles them. clang writes UTF-8
  # literals only; the analysis does not depend on the charset.
  mapfile -t sources < <(grep -oE '"file": "[^"]*/(bookstore|game|platform)/[^"]*\.cpp"' "$build/compile_commands.json" |
                         sed -E 's/"file": "(.*)"/\1/' | sort -u)
  extra=(--extra-arg=-fexec-charset=UTF-8)
  if grep -q 'mingw32' "$build/compile_commands.json"; then
    # clang does not find GCC's MinGW-w64 C++ library alone: the cross
    # compiler names its folders.
    extra+=(--extra-arg=--target=x86_64-w64-mingw32)
    while read -r folder; do extra+=("--extra-arg=-isystem$folder"); done < <(
      x86_64-w64-mingw32-g++-posix -E -x c++ -v - < /dev/null 2>&1 |
      sed -n '/^#include <...> search starts here:/,/^End of search list/p' | sed -n 's/^ \(\/.*c++.*\)$/\1/p')
  fi
  # clang-tidy counts the warnings it was told to leave out; only findings are printed.
  clang-tidy -p "$build" --quiet "${extra[@]}" "${sources[@]}" 2> >(grep -v '^[0-9]* warnings\? generated\.$' >&2)
  echo "ok: clang-tidy reports nothing in ${#sources[@]} sources of $build"
done
