#!/usr/bin/env bash
# Installs what is missing, builds, and starts Lintrova.
# Without a display it runs under Xvfb for a few seconds and saves a
# screenshot, so the command can be tried on a server too.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo

export LINTROVA_PROFILE=${LINTROVA_PROFILE:-$PWD/build/demo-profile.conf}
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/lintrova "$@"
fi
echo "demo: no display; running under Xvfb for 5 seconds"
xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  build/bin/lintrova "$@" & app=$!
  sleep 5
  if command -v import >/dev/null; then import -window root build/demo-screenshot.png && echo "demo: screenshot in build/demo-screenshot.png"; fi
  kill $app; wait $app 2>/dev/null || true' demo "$@"
