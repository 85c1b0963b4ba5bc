#!/usr/bin/env bash
# The layering checker on small trees of its own: a clean tree passes, and each
# kind of fault it exists for (an upward include, a circle within one layer, Qt
# outside a qt/ folder, a folder of sources without a layer) fails it with a
# line that names the file or the folders.
set -euo pipefail
checker="$(cd "$(dirname "$0")/../.." && pwd)/tools/check-layers.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

make_clean_tree() {
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree"/{platform,settings,traffic/qt,commands,connections,tests}
  cd "$scratch/tree"
  echo '#pragma once' >platform/clock.h
  printf '#include "platform/clock.h"\n' >settings/table.h
  printf '#include "settings/table.h"\n#include "commands/entry.h"\n' >traffic/doc.h
  printf '#include "settings/table.h"\n' >commands/entry.h
  printf '#include <QWidget>\n#include "traffic/doc.h"\n' >traffic/qt/pane.cpp
  printf '#include "traffic/doc.h"\n' >connections/link.cpp
  printf '#include <QTest>\n#include "connections/link.h"\n' >tests/anything.cpp
}

# expect NAME WANTED_STATUS WANTED_TEXT
expect() {
  local name=$1 wanted=$2 text=$3 out status=0
  out=$("$checker" "$scratch/tree" 2>&1) || status=$?
  if [ "$status" -ne "$wanted" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL $name: status $status (wanted $wanted), output:"
    echo "$out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

make_clean_tree
expect "a clean tree passes" 0 "every include runs downwards"

make_clean_tree
printf '#include "connections/link.h"\n' >>settings/table.h
expect "an upward include fails" 1 "settings/table.h (settings) includes connections/link.h"

make_clean_tree
printf '#include "traffic/doc.h"\n' >>commands/entry.h
expect "a circle within one layer fails" 1 "include each other in a circle"

make_clean_tree
printf '#include <QString>\n' >>commands/entry.h
expect "Qt in a core folder fails" 1 "commands/entry.h includes Qt (QString)"

make_clean_tree
mkdir -p gadgets && echo '#pragma once' >gadgets/thing.h
expect "a folder without a layer fails" 1 "gadgets has C++ sources but no layer"

[ "$failures" -eq 0 ] && echo "check-layers: 5 of 5 cases hold"
exit $((failures > 0))
