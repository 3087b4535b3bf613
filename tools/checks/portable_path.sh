#!/usr/bin/env bash
# Prints a PATH on which commands behave as on Ubuntu 24.04 (coreutils 9.4)
# and macOS: "cp -n" fails when it skips an existing file, and there is no
# nproc. The README's commands and play.sh must work under it.
set -euo pipefail
shim=$(mktemp -d "${TMPDIR:-/tmp}/portable-path.XXXXXX")
for folder in /usr/local/sbin /usr/local/bin /usr/sbin /usr/bin /sbin /bin; do
  [ -d "$folder" ] || continue
  for tool in "$folder"/*; do
    name=${tool##*/}
    case "$name" in nproc|cp) continue ;; esac
    [ -e "$shim/$name" ] || ln -s "$tool" "$shim/$name"
  done
done
real_cp=$(command -v cp)
cat > "$shim/cp" <<SHIM
#!/bin/sh
# cp whose -n reports a skipped file with status 1, as coreutils 9.2 to 9.4 do.
skipped=
case " \$* " in *" -n "*)
  for last; do :; done
  for source; do
    case "\$source" in -*|"\$last") continue ;; esac
    target=\$last
    [ -d "\$last" ] && target=\$last/\${source##*/}
    [ -e "\$target" ] && skipped=\$target
  done ;;
esac
"$real_cp" "\$@" || exit
[ -z "\$skipped" ] || { echo "cp: not replacing '\$skipped'" >&2; exit 1; }
SHIM
chmod +x "$shim/cp"
echo "$shim"
