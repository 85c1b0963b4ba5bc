#!/usr/bin/env bash
# Runs the tests that involve time (CTest label "timing") ROUNDS times (10)
# with two busy processes beside them, the way a loaded machine runs them,
# and prints how often each test passed:
#   tools/stress-tests.sh [BUILD FOLDER] [ROUNDS]
# The busy processes are this script's own children and end with it.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-10}
busy=()
stop_busy() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
}
trap stop_busy EXIT
trap 'exit 130' INT TERM
for _ in 1 2; do
  (exec yes >/dev/null) &
  busy+=($!)
done
results=$(mktemp -d)
for round in $(seq 1 "$rounds"); do
  echo "round $round of $rounds (busy: ${busy[*]})"
  ctest --test-dir "$build" -L timing --output-junit "$results/round$round.xml" --output-on-failure \
    >"$results/round$round.log" 2>&1
  grep -E "tests passed|tests failed" "$results/round$round.log" | tail -1
  grep -E "^\s+[0-9]+ - .*\((Failed|Timeout|Not Run)\)" "$results/round$round.log" || true
done
echo
echo "Per test, rounds passed of $rounds (beside two busy processes):"
python3 - "$results" "$rounds" <<'PY'
import glob, sys, xml.etree.ElementTree as ET
passed, seen = {}, {}
for f in sorted(glob.glob(sys.argv[1] + "/round*.xml")):
    for case in ET.parse(f).getroot().iter("testcase"):
        name = case.get("name")
        seen[name] = seen.get(name, 0) + 1
        ok = case.get("status") in (None, "run", "passed") and case.find("failure") is None and case.find("error") is None
        passed[name] = passed.get(name, 0) + (1 if ok else 0)
bad = 0
for name in sorted(seen):
    mark = "" if passed[name] == seen[name] else "   <-- failed"
    bad += 1 if mark else 0
    print(f"  {passed[name]:2d}/{seen[name]:<2d} {name}{mark}")
print(f"{len(seen)} tests, {bad} with failures")
sys.exit(1 if bad else 0)
PY
status=$?
rm -rf "$results"
exit $status
