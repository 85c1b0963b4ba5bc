#!/usr/bin/env bash
# Configures and builds one build folder: tools/build.sh FOLDER [CMAKE ARGS...]
# Reconfigures only when the folder is new; ninja rebuilds only what changed.
# When ccache is installed it is used, with the clone's root as its base
# folder, so that several clones of the project share their compiled objects.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=$1
shift
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f "$folder/build.ninja" ]; then
  cmake -S . -B "$folder" -G Ninja "${launcher[@]}" "$@"
fi
ninja -C "$folder"
