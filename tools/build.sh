#!/usr/bin/env bash
# Configures and builds one build folder: tools/build.sh FOLDER [CMAKE ARGS...]
# Reconfigures only when the folder is new; ninja rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=$1
shift
if [ ! -f "$folder/build.ninja" ]; then
  cmake -S . -B "$folder" -G Ninja "$@"
fi
ninja -C "$folder"
