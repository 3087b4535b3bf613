#!/usr/bin/env bash
# The copies that tools/gbk_literals writes make the same program: every
# object GCC compiles from a copy without -fexec-charset must be byte for
# byte the one it compiles from the source with -fexec-charset=GBK. A
# literal the step mishandles shows as the first source whose objects differ.
# The programs' and the platform's sources are compared: a test's assertion
# also keeps its arguments' spelling as text (the stringified macro argument
# of EXPECT_EQ(x, "中文") is the copy's escapes there), so the test objects
# differ in their failure messages only, and the tests' passing is their check.
# Usage: tools/checks/gbk_identity.sh <build by the compiler> <build by copies>
# (two builds of the same type, configured with GBK_LITERALS=compiler and copies).
set -euo pipefail
cd "$(dirname "$0")/../.."
compiler=$(cd "$1" && pwd)
copies=$(cd "$2" && pwd)
source=$(pwd)

# "source-file object-file" of each compiled file of ours in a build.
objects() {
  python3 - "$1" "$2" <<'PY'
import json, os, shlex, sys
build, strip = sys.argv[1], sys.argv[2]
for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
    words = shlex.split(entry["command"])
    output = os.path.join(entry["directory"], words[words.index("-o") + 1])
    name = entry["file"]
    if name.startswith(strip) and name[len(strip):].split("/")[0] in ("bookstore", "game", "platform"):
        print(name[len(strip):], output)
PY
}

declare -A original
while read -r name object; do original[$name]=$object; done < <(objects "$compiler" "$source/")
compared=0
while read -r name object; do
  [ -n "${original[$name]:-}" ] || { echo "no object from the source of the copy $name"; exit 1; }
  if ! cmp -s "${original[$name]}" "$object"; then
    echo "differs: $name (${original[$name]} and $object)"
    exit 1
  fi
  compared=$((compared + 1))
done < <(objects "$copies" "$copies/gbk/")
[ "$compared" -gt 0 ] || { echo "no copies compared"; exit 1; }
echo "ok: $compared objects from the copies are identical to the compiler's"
