#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every text of the program has a translation in every shipped language: lupdate is run over the
# sources into a copy of each .ts file, and the copy may hold no unfinished text (a new or changed
# text of the program) and no vanished one (a translation whose text the program no longer has).
#   check_translations.sh LUPDATE SOURCE_DIR TS_FILE... -- LUPDATE_OPTION...
set -euo pipefail
lupdate=$1 sources=$2
shift 2
ts_files=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do ts_files+=("$1"); shift; done
shift || true
[ ${#ts_files[@]} -gt 0 ] || { echo "no .ts files given" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vexa-translations.XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
for ts in "${ts_files[@]}"; do
  copy=$work/$(basename "$ts")
  cp "$ts" "$copy"
  "$lupdate" "$@" "$sources" -ts "$copy" >"$work/lupdate.log" 2>&1 || { cat "$work/lupdate.log" >&2; exit 1; }
  found=$(grep -c '<source>' "$copy" || true)
  [ "$found" -gt 0 ] || { echo "$(basename "$ts"): lupdate found no texts" >&2; status=1; }
  # The messages lupdate left without a finished translation, each with its source text.
  missing=$(awk '/<message/{m=""} {m=m $0 "\n"} /type="(unfinished|vanished|obsolete)"/{bad=1} /<\/message>/{if(bad) printf "%s", m; bad=0}' "$copy")
  if [ -n "$missing" ]; then
    echo "$(basename "$ts"): texts without a translation (run the vexa-update-translations target and translate them):" >&2
    echo "$missing" >&2
    status=1
  else
    echo "$(basename "$ts"): all $found texts translated"
  fi
done
exit $status
