#!/usr/bin/env bash
# Installs what is missing, builds, starts the device simulator ovalis-sim on
# loopback and Lintrova connected to it. Arguments replace the connection
# switches (default: the simulator's telnet port).
# Without a display it runs under Xvfb for a few seconds and saves a
# screenshot, so the command can be tried on a server too.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo

export LINTROVA_PROFILE=${LINTROVA_PROFILE:-$PWD/build/demo-profile.conf}
switches=("$@")
[ ${#switches[@]} -gt 0 ] || switches=("/IP=127.0.0.1,2323")

build/bin/ovalis-sim --address 127.0.0.1 --telnet-port 2323 --quiet > build/ovalis-sim.out &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
for _ in $(seq 50); do grep -q '^ready' build/ovalis-sim.out && break; sleep 0.1; done
echo "demo: ovalis-sim is playing an Ovalis interface on 127.0.0.1:2323 (Rarura ports 2001-2006)"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  build/bin/lintrova "${switches[@]}"
  exit
fi
echo "demo: no display; running under Xvfb for 5 seconds"
xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  build/bin/lintrova "$@" & app=$!
  sleep 5
  if command -v import >/dev/null; then import -window root build/demo-screenshot.png && echo "demo: screenshot in build/demo-screenshot.png"; fi
  kill $app; wait $app 2>/dev/null || true' demo "${switches[@]}"
