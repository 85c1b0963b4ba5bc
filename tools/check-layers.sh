#!/usr/bin/env bash
# Checks that includes run one way through the layers of the program:
#   platform, persistence/xml
#   -> settings, ui
#   -> traffic, commands, capture
#   -> connections
#   -> scripting, persistence
#   -> app (the shell), cli, sim
# A folder may include its own layer and the layers below it, never one above,
# and the folders of one layer never include each other in a circle.
# The XML library and the discovery control include nothing of the program
# but the XML library, the file library (platform/atomic_file.h and the
# reader beside it) and the plain C component contract
# platform/component_abi.h (the control is a library of its own); of the
# program only the simulator includes the control's protocol helpers. Only
# files under a qt/ folder include Qt. Every top-level folder with C++ sources
# has a layer, is a component library, or is one of the folders that are not
# part of the program (tests, benchmarks, fuzz targets).
#
# Usage: tools/check-layers.sh [ROOT]  (ROOT: the source tree, the clone's by
# default). Prints every include that breaks the rules and exits 1 when there
# is one.
set -euo pipefail
if [ $# -ge 1 ]; then cd "$1"; else cd "$(dirname "$0")/.."; fi

layered="platform settings ui traffic commands capture connections scripting persistence app cli sim"
components="discovery usb_manager"
not_program="tests bench fuzz tools cmake desktop share docs"

level_of() {
  case "$1" in
    platform) echo 0 ;;
    settings | ui) echo 1 ;;
    traffic | commands | capture) echo 2 ;;
    connections) echo 3 ;;
    scripting | persistence) echo 4 ;;
    app | cli | sim) echo 5 ;;
    *) echo "" ;;
  esac
}

status=0
report() { echo "layering: $1"; status=1; }

# The includes of our own headers in a folder, as "file:path" lines.
includes_in() {
  grep -rnE '^#include "[a-z_]+/' "$1" --include='*.h' --include='*.cpp' 2>/dev/null |
    sed -E 's/^([^:]+):[0-9]+:#include "([^"]+)".*/\1:\2/' || true
}

is_listed() {
  local word=$1 list=$2
  [[ " $list " == *" $word "* ]]
}

# Every folder with C++ sources has its place.
for dir in */; do
  folder=${dir%/}
  [[ $folder == build* ]] && continue
  is_listed "$folder" "$layered $components $not_program" && continue
  if [ -n "$(find "$folder" \( -name '*.cpp' -o -name '*.h' \) -print -quit)" ]; then
    report "$folder has C++ sources but no layer (name it in tools/check-layers.sh)"
  fi
done

same_layer_edges=()
for folder in $layered; do
  [ -d "$folder" ] || continue
  own=$(level_of "$folder")
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    file=${line%%:*}
    path=${line#*:}
    target=${path%%/*}
    if [[ $file == persistence/xml/* ]]; then
      case "$path" in persistence/xml/* | platform/atomic_file.h | platform/regular_file.h | platform/system_error.h) ;; *) report "$file includes $path (the XML library stands alone)" ;; esac
      continue
    fi
    if [[ $path == app/lintrova_app.h && $folder != app && $folder != cli ]]; then
      report "$file includes the application object"
      continue
    fi
    [[ $path == persistence/xml/* ]] && continue
    if is_listed "$target" "$components"; then
      [[ $folder == sim && $target == discovery ]] ||
        report "$file includes $path (the $target component is a library of its own)"
      continue
    fi
    theirs=$(level_of "$target")
    [ -n "$theirs" ] || continue
    if [ "$theirs" -gt "$own" ]; then
      report "$file ($folder) includes $path ($target is above it)"
    elif [ "$theirs" -eq "$own" ] && [ "$target" != "$folder" ]; then
      same_layer_edges+=("$folder $target")
    fi
  done < <(includes_in "$folder")
done

# Folders of one layer may use each other, but only one way round.
if [ ${#same_layer_edges[@]} -gt 0 ]; then
  if ! loop=$(printf '%s\n' "${same_layer_edges[@]}" | sort -u | tsort 2>&1 >/dev/null); then
    report "folders of one layer include each other in a circle: $(grep -vE 'input contains a loop' <<<"$loop" | sed -E 's/^tsort: //' | tr '\n' ' ')"
  fi
fi

if [ -d discovery ]; then
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    file=${line%%:*}
    path=${line#*:}
    # The dialogs' layouts go through the library's own build of the profile store.
    case "$file:$path" in discovery/qt/profile_list_layouts.cpp:platform/profile_store.h) continue ;; esac
    case "$path" in discovery/* | persistence/xml/* | platform/component_abi.h | platform/regular_file.h) ;; *) report "$file includes $path (the discovery control links nothing of the program)" ;; esac
  done < <(includes_in discovery)
fi

# Our USB device manager component is a library of its own too: it shares
# only the contract and the C component entry point with the program.
if [ -d usb_manager ]; then
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    file=${line%%:*}
    path=${line#*:}
    case "$path" in usb_manager/* | platform/component_abi.h | connections/usb_contract.h) ;; *) report "$file includes $path (the USB device manager links nothing of the program)" ;; esac
  done < <(includes_in usb_manager)
fi

# Qt stays in the qt/ folders: the core builds and runs without it.
for folder in $layered $components; do
  [ -d "$folder" ] || continue
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    file=${line%%:*}
    [[ /$file == */qt/* ]] && continue
    report "$file includes Qt (${line#*:}) outside a qt/ folder"
  done < <(grep -rnE '^#include <Q[A-Za-z]*[/>]' "$folder" --include='*.h' --include='*.cpp' 2>/dev/null |
    sed -E 's/^([^:]+):[0-9]+:#include <([^>]+)>.*/\1:\2/' || true)
done

[ $status -eq 0 ] && echo "layering: every include runs downwards"
exit $status
