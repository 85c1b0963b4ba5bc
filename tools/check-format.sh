#!/usr/bin/env bash
# Checks that every C++ file of the source tree is laid out as .clang-format
# says, and names each file that is not (exit 1). With --fix, lays them out.
#
# Usage: tools/check-format.sh [--fix] [ROOT]  (ROOT: the clone's by default)
set -euo pipefail
fix=0
if [ "${1:-}" = --fix ]; then fix=1; shift; fi
if [ $# -ge 1 ]; then cd "$1"; else cd "$(dirname "$0")/.."; fi
format=$(command -v clang-format-14 || true)
if [ -z "$format" ]; then
  echo "SKIPPED: clang-format-14 is missing (apt-get install clang-format-14)"
  exit 77
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
if [ $fix -eq 1 ]; then
  "$format" -i "${files[@]}"
  exit 0
fi
status=0
for file in "${files[@]}"; do
  if ! "$format" --dry-run -Werror "$file" >/dev/null 2>&1; then
    echo "format: $file is not laid out as .clang-format says (tools/check-format.sh --fix)"
    status=1
  fi
done
[ $status -eq 0 ] && echo "format: ${#files[@]} files laid out as .clang-format says"
exit $status
