#!/usr/bin/env bash
# Installs what is missing, builds, starts the device simulator ovalis-sim on
# loopback and Lintrova connected to it. Arguments replace the connection
# switches (default: the simulator's telnet port).
# The simulator takes telnet port 2323 and Rarura ports 2001-2006; when one of
# them is taken it takes free ports instead and says which. The demo goes on
# only once the simulator has said "ready".
# Without a display it runs under Xvfb for a few seconds and saves a
# screenshot, so the command can be tried on a server too.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo

export LINTROVA_PROFILE=${LINTROVA_PROFILE:-$PWD/build/demo-profile.conf}
out=build/ovalis-sim.out
sim=
trap '[ -n "$sim" ] && kill "$sim" 2>/dev/null || true' EXIT

# start_sim OPTION...: starts the simulator and waits until it is ready;
# fails (with the simulator's message on standard error) when it ends first.
start_sim() {
  build/bin/ovalis-sim --address 127.0.0.1 --quiet "$@" >"$out" 2>build/ovalis-sim.err &
  sim=$!
  until grep -q '^ready' "$out"; do
    if ! kill -0 "$sim" 2>/dev/null; then
      wait "$sim" 2>/dev/null || true
      sim=
      return 1
    fi
    sleep 0.1
  done
}
if ! start_sim --telnet-port 2323; then
  echo "demo: 127.0.0.1:2323 or a port of 2001-2006 is taken ($(head -1 build/ovalis-sim.err)); using free ports"
  start_sim --telnet-port 0 --rarura-base 0 ||
    { echo "demo: ovalis-sim did not start: $(cat build/ovalis-sim.err)" >&2; exit 1; }
fi
port=$(sed -n 's/^telnet listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$out")
rarura=$(sed -n 's/^rarura port [0-9]* listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$out" | paste -sd, -)
[ -n "$port" ] || { echo "demo: ovalis-sim did not say its telnet port:" >&2; cat "$out" >&2; exit 1; }
echo "demo: ovalis-sim is playing an Ovalis interface on 127.0.0.1:$port (Rarura ports $rarura)"

switches=("$@")
[ ${#switches[@]} -gt 0 ] || switches=("/IP=127.0.0.1,$port")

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
