#!/usr/bin/env bash
# A saved HTML page as a browser draws it: lintrova-cli saves a short session
# with ovalis-sim (a multi-line banner, two commands, time stamps) as the
# Vertical page, Python's html.parser checks it (doctype, character set,
# balanced tags), and headless Chromium draws it into
# OUT_FOLDER/saved_page.png for a person to look at beside the panes' own
# screenshots. Skips (77) without Chromium.
# usage: html_screenshot.sh LINTROVA_CLI OVALIS_SIM HTML_CHECK OUT_FOLDER
set -euo pipefail
cli=$1 sim=$2 check=$3 out=$4
browser=$(command -v chromium || command -v chromium-browser || true)
[ -n "$browser" ] || { echo "no Chromium: skipped"; exit 77; }
work=$(mktemp -d)
trap 'kill "$simpid" 2>/dev/null || true; rm -rf "$work"' EXIT
export LINTROVA_PROFILE=$work/p.conf XDG_CACHE_HOME=$work/cache
printf '[Settings]\nSplitType=0\n' > "$LINTROVA_PROFILE"
"$sim" --address 127.0.0.1 --telnet-port 0 --rarura-base 0 --no-rarura > "$work/sim.out" 2>&1 &
simpid=$!
for _ in $(seq 100); do grep -q '^ready' "$work/sim.out" && break; sleep 0.1; done
port=$(sed -n 's/^telnet listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$work/sim.out")
printf '?\nPOWR?\n' | "$cli" "/IP=127.0.0.1,$port" --quiet-time 0.5 --timestamps --save-html "$work/page.html" > /dev/null
python3 "$check" "$work/page.html"
mkdir -p "$out"
"$browser" --headless --no-sandbox --disable-gpu --disable-background-networking --no-first-run \
  --user-data-dir="$work/chrome" --window-size=1000,400 --screenshot="$out/saved_page.png" \
  "file://$work/page.html" 2> /dev/null
[ -s "$out/saved_page.png" ]
echo "drawn: $out/saved_page.png"
