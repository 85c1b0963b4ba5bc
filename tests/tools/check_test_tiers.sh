#!/usr/bin/env bash
# Fails when a test of the build folder BUILD carries no tier label (unit,
# integration, qt, screenshot, fuzz, install), naming each such test, so that
# `ctest -L TIER` always runs the whole of a tier.
#
# Usage: tests/tools/check_test_tiers.sh BUILD
set -euo pipefail
build=$1
all=$(ctest --test-dir "$build" -N | sed -nE 's/^ *Test +#[0-9]+: (.*)$/\1/p' | sort)
tiered=$(ctest --test-dir "$build" -N -L '^(unit|integration|qt|screenshot|fuzz|install)$' |
  sed -nE 's/^ *Test +#[0-9]+: (.*)$/\1/p' | sort)
untiered=$(comm -23 <(echo "$all") <(echo "$tiered"))
if [ -n "$untiered" ]; then
  echo "tests without a tier label (see tests/CMakeLists.txt):"
  echo "$untiered"
  exit 1
fi
echo "$(echo "$all" | grep -c .) tests, each with its tier"
