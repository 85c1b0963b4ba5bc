#!/usr/bin/env bash
# Checks that includes run one way through the layers of the program:
#   platform, persistence/xml
#   -> settings, ui
#   -> traffic, commands, capture
#   -> connections
#   -> scripting, persistence
#   -> app (the shell), cli
# A folder may include its own layer and the layers below it, never one above.
# The XML library and the discovery control include nothing of the program
# but the XML library, the file library (platform/atomic_file.h and the
# reader beside it) and the plain C component contract
# platform/component_abi.h (the control is a library of its own). Prints every
# include that breaks the order and exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

level_of() {
  case "$1" in
    platform) echo 0 ;;
    settings | ui) echo 1 ;;
    traffic | commands | capture) echo 2 ;;
    connections) echo 3 ;;
    scripting | persistence) echo 4 ;;
    app | cli) echo 5 ;;
    *) echo "" ;;
  esac
}

status=0
report() { echo "layering: $1"; status=1; }

for folder in platform settings ui traffic commands capture connections scripting persistence app cli; do
  [ -d "$folder" ] || continue
  own=$(level_of "$folder")
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$line")
    path=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$line")
    if [[ $file == persistence/xml/* ]]; then
      case "$path" in persistence/xml/* | platform/atomic_file.h | platform/regular_file.h | platform/system_error.h) ;; *) report "$file includes $path (the XML library stands alone)" ;; esac
      continue
    fi
    if [[ $path == app/lintrova_app.h && $folder != app && $folder != cli ]]; then
      report "$file includes the application object"
      continue
    fi
    [[ $path == persistence/xml/* ]] && continue
    theirs=$(level_of "$target")
    [ -n "$theirs" ] || continue
    if [ "$theirs" -gt "$own" ]; then
      report "$file ($folder) includes $path ($target is above it)"
    fi
  done < <(grep -rnE '^#include "[a-z_]+/' "$folder" --include='*.h' --include='*.cpp' | sed -E 's/^([^:]+):[0-9]+:/\1:/')
done

if [ -d discovery ]; then
  while IFS= read -r line; do
    file=${line%%:*}
    path=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$line")
    # The dialogs' layouts go through the library's own build of the profile store.
    case "$file:$path" in discovery/qt/profile_list_layouts.cpp:platform/profile_store.h) continue ;; esac
    case "$path" in discovery/* | persistence/xml/* | platform/component_abi.h | platform/regular_file.h) ;; *) report "$file includes $path (the discovery control links nothing of the program)" ;; esac
  done < <(grep -rnE '^#include "[a-z_]+/' discovery --include='*.h' --include='*.cpp' | sed -E 's/^([^:]+):[0-9]+:/\1:/' || true)
fi

# Our USB device manager component is a library of its own too: it shares
# only the contract and the C component entry point with the program.
if [ -d usb_manager ]; then
  while IFS= read -r line; do
    file=${line%%:*}
    path=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$line")
    case "$path" in usb_manager/* | platform/component_abi.h | connections/usb_contract.h) ;; *) report "$file includes $path (the USB device manager links nothing of the program)" ;; esac
  done < <(grep -rnE '^#include "[a-z_]+/' usb_manager --include='*.h' --include='*.cpp' | sed -E 's/^([^:]+):[0-9]+:/\1:/' || true)
fi

[ $status -eq 0 ] && echo "layering: every include runs downwards"
exit $status
