#!/usr/bin/env bash
# Static analysis of our own sources (not GoogleTest's): cppcheck, whose
# unusedFunction finds dead code, and clang-tidy with the checks in
# .clang-tidy. Both must report nothing. Usage: tests/static_analysis.sh <build dir>
# (a native build configured with CMAKE_EXPORT_COMPILE_COMMANDS, as the presets do).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1

cppcheck --quiet --inline-suppr --enable=warning,portability,unusedFunction --std=c++17 \
  --error-exitcode=1 -I console/include -I console -I bookstore -I game bookstore game console
echo "ok: cppcheck reports nothing"

# The sources this platform compiles, as the build compiles them. clang
# writes UTF-8 literals only; the analysis does not depend on the charset.
mapfile -t sources < <(grep -oE '"file": "[^"]*/(bookstore|game|console)/[^"]*\.cpp"' "$build/compile_commands.json" |
                       sed -E 's/"file": "(.*)"/\1/' | sort -u)
clang-tidy -p "$build" --quiet --extra-arg=-fexec-charset=UTF-8 "${sources[@]}"
echo "ok: clang-tidy reports nothing in ${#sources[@]} sources"
