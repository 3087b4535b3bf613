#!/usr/bin/env bash
# check.sh fails a check at its first failing step, and where a tool the
# check needs is missing. Each row runs one check of a copy of check.sh with
# fakes on PATH in place of the tools, one of them failing (or missing).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The folders the checks look for before they start.
mkdir -p "$scratch/repo/build-windows" "$scratch/repo/web/node_modules"
cp "$here/check.sh" "$scratch/repo/"

# tools NAME...: fakes that succeed, except that an argument list of the form
# "tool=arguments" in $failing makes that call fail.
failing=""
tools() {
  rm -rf "$scratch/bin" && mkdir "$scratch/bin"
  ln -s "$(command -v dirname)" "$scratch/bin/dirname"
  for tool; do
    printf '#!/bin/sh\n[ "%s=$*" = "%s" ] && exit 1\nexit 0\n' "$tool" "$failing" > "$scratch/bin/$tool"
    chmod +x "$scratch/bin/$tool"
  done
}

passed=0 failed=0
# row NAME CHECK EXPECTED: check.sh CHECK must pass or fail as EXPECTED says.
row() {
  local output status=0
  output=$(PATH="$scratch/bin" "$BASH" "$scratch/repo/check.sh" "$2" 2>&1) || status=$?
  if { [ "$3" = fails ] && [ "$status" -ne 0 ]; } || { [ "$3" = passes ] && [ "$status" -eq 0 ]; }; then
    echo "ok: $1"
    passed=$((passed + 1))
  else
    echo "FAILED: $1: ./check.sh $2 exited with $status"
    echo "$output" | sed 's/^/    /'
    failed=$((failed + 1))
  fi
}

web_tools=(emcc npm chromium firefox-esr cmake)
failing="" && tools "${web_tools[@]}"
row "a check whose every step passes passes" web passes
failing="cmake=--workflow --preset web" && tools "${web_tools[@]}"
row "a failed web build fails the web check, whatever follows it" web fails
failing="" && tools npm chromium firefox-esr cmake
row "a missing tool fails its check" web fails
failing="cmake=--build --preset copies" && tools cmake bash
row "a failed copies build fails the copies check" copies fails
failing="cpack=--preset linux" && tools cpack bash dpkg-deb lintian
row "a failed package build fails the packages check" packages fails

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
