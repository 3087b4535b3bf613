#!/usr/bin/env bash
# The checks a change needs, in one command: those CI runs, cheapest first,
# each timed, stopping at the first that fails.
#
#   ./check.sh            the checks the files changed since origin/main (and
#                         those not committed yet) touch
#   ./check.sh all        every check, as CI runs them
#   ./check.sh NAME...    those checks
#
# The checks, with the time each took from scratch on two cores (a second
# run, with the builds there, takes a fraction of it):
#   checks      each check stops at its first failing step (this script)   1 s
#   format      the sources as .clang-format has them                      1 s
#   literals    the GBK-literal tool against g++'s own GBK (needs clang)  10 s
#   native      the README's build and tests, in build/                  3.5 min
#   contact     play.sh and the README's commands as a new user meets them 15 s
#   sanitize    the suite under AddressSanitizer and UBSan                6 min
#   clang       the suite under clang with libc++                       3.5 min
#   copies      the GBK-literal copies make the compiler's own objects     1 min
#   windows     the Windows build, its platform tests under Wine, zip     1.5 min
#   analysers   cppcheck and clang-tidy (native, and Windows if built)    6 min
#   wine        every end-to-end case against the Windows programs       2 min
#   web         the web build, its tests under node, the page          5.5 min
#   packages    the .deb and .zip, installed and played                  15 s
# Debian packages each needs are in .ci/run; a missing tool stops the check
# that needs it, naming it.
set -euo pipefail
cd "$(dirname "$0")"

# Cheapest first, but for what one check needs of another: the analysers
# read the Windows build too, the packages take its zip.
order=(checks format literals native contact sanitize clang copies windows analysers wine web packages)

# The paths (as git names them) that each check looks at.
declare -A touches=(
  [checks]='^check\.sh$|^tools/checks/check_sh_test'
  [format]='\.(cpp|h)$|^\.clang-format$'
  [literals]='^tools/gbk_literals/|^tools/checks/gbk_literals'
  [native]='^(bookstore|game|platform|support|tests|bench|cmake|data)/|^CMake|^README\.md$'
  [contact]='^(play\.sh|README\.md|data/|CMakeLists\.txt|cmake/|tools/checks/(first_contact|portable_path))'
  [analysers]='^(bookstore|game|platform)/|^\.clang-tidy$|^tools/checks/static_analysis|^CMakePresets\.json$'
  [sanitize]='^(bookstore|game|platform|support|tests|cmake)/|^CMake'
  [clang]='^(bookstore|game|platform|support|tests|tools/gbk_literals|cmake)/|^CMake'
  [copies]='^(bookstore|game|platform|tools/gbk_literals|cmake)/|^tools/checks/gbk_identity|^CMake'
  [windows]='^(bookstore|game|platform|tests|cmake|packaging)/|^CMake'
  [wine]='^(bookstore|game|platform|tests|cmake)/|^CMake'
  [web]='^(bookstore|game|platform|tests|web|tools/gbk_literals|cmake)/|^CMake'
  [packages]='^(packaging|man|data)/|^cmake/packaging|^(README\.md|CHANGELOG\.md|LICENSE|CMakeLists\.txt|CMakePresets\.json)$'
)

need() {
  for tool; do
    command -v "$tool" > /dev/null || { echo "needs $tool (see the packages in .ci/run)"; return 1; }
  done
}

check_checks() { bash tools/checks/check_sh_test.sh; }
check_format() {
  need clang-format
  git ls-files --cached --others --exclude-standard '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
}
check_literals() { need g++ clang++ && bash tools/checks/gbk_literals.sh; }
check_native() {
  local command
  command=$(grep -m1 '^cmake -S \. -B build && ' README.md)
  PATH=$(bash tools/checks/portable_path.sh) "$BASH" -c "$command"
}
check_contact() { bash tools/checks/first_contact.sh; }
check_analysers() {
  need cppcheck clang-tidy
  [ -d build ] || cmake --preset linux > /dev/null
  bash tools/checks/static_analysis.sh build build-windows
}
check_sanitize() { cmake --workflow --preset sanitize; }
check_clang() { need clang++ && cmake --workflow --preset clang; }
check_copies() {
  cmake --preset release > /dev/null && cmake --build --preset release --target bookstore Game
  cmake --preset copies > /dev/null && cmake --build --preset copies
  bash tools/checks/gbk_identity.sh build-release build-copies
}
check_windows() {
  need x86_64-w64-mingw32-g++-posix wine
  WINEDEBUG=-all cmake --workflow --preset windows
}
check_wine() { need wine && WINEDEBUG=-all cmake --workflow --preset wine; }
check_web() {
  need emcc npm chromium firefox-esr
  [ -d web/node_modules ] || npm ci --prefix web --no-audit --no-fund
  NODE_PATH=/usr/share/nodejs cmake --workflow --preset web
  NODE_PATH=/usr/share/nodejs cmake --workflow --preset web-e2e
}
check_packages() {
  need dpkg-deb lintian
  [ -d build-windows ] || { echo "needs the windows check first (its zip)"; return 1; }
  cpack --preset linux
  bash packaging/check-packages.sh build build-windows
}

# The files this change has: committed since origin/main, changed, or new.
changed_files() {
  local base
  base=$(git merge-base HEAD origin/main 2> /dev/null || git rev-parse HEAD)
  { git diff --name-only "$base"; git ls-files --others --exclude-standard; } | sort -u
}

chosen=()
case "${1:-changed}" in
  all) chosen=("${order[@]}") ;;
  changed)
    files=$(changed_files)
    for name in "${order[@]}"; do
      grep -qE "${touches[$name]}" <<< "$files" && chosen+=("$name")
    done
    [ ${#chosen[@]} -gt 0 ] || { echo "nothing changed that a check looks at"; exit 0; } ;;
  *)
    for name; do
      [ -n "${touches[$name]:-}" ] || { echo "no check named $name; the checks: ${order[*]}"; exit 2; }
      chosen+=("$name")
    done ;;
esac

echo "checks: ${chosen[*]}"
passed=0
for name in "${chosen[@]}"; do
  echo "== $name"
  start=$SECONDS
  # In a subshell of its own, outside any condition, so that errexit holds in
  # the check: it fails at its first failing step (a condition would switch
  # errexit off for every command the check runs).
  set +e
  (set -e; "check_$name")
  status=$?
  set -e
  if [ "$status" -ne 0 ]; then
    echo "== $name FAILED after $((SECONDS - start)) s"
    echo "checks: $passed passed, 1 failed"
    exit 1
  fi
  echo "== $name: $((SECONDS - start)) s"
  passed=$((passed + 1))
done
echo "checks: $passed passed, 0 failed"
