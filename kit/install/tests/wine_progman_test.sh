#!/usr/bin/env bash
# Makes a program group with two items through Wine's own Program Manager
# service, in a Wine prefix of this test's own, and checks that both
# shortcuts exist afterwards. The service opens windows that keep the prefix's Wine
# session alive, so this test ends that session (its own prefix only) and
# removes the prefix again.
# Usage: wine_progman_test.sh REPOSITORY PROBE_EXE
set -euo pipefail
repo=$1 probe=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/lumora-progman.XXXXXX")
cleanup() {
  WINEPREFIX="$work/wine/prefix" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
"$repo/scripts/wine-prefix" "$work" >/dev/null
. "$repo/scripts/wine-env" "$work"

run_probe() {
  timeout 90 "$WINE" "$probe" "Lumora Probe" 'C:\windows\notepad.exe' "Notepad" "Notes"
}
# The service needs a display: the test screen when there is one.
if [ -n "${DISPLAY:-}" ]; then
  run_probe
else
  export -f run_probe; export probe
  xvfb-run -a -s "-screen 0 800x600x24 -nolisten tcp" bash -c run_probe
fi

for item in Notepad Notes; do
  link=$(find "$WINEPREFIX/drive_c" -path "*/Start Menu/Programs/Lumora Probe/$item.lnk" -print -quit)
  if [ -z "$link" ]; then
    echo "no shortcut Programs/Lumora Probe/$item.lnk was made" >&2
    exit 1
  fi
  echo "made $link"
done
