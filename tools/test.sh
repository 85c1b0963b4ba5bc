#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole program
# with its Qt tests, then the core again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and under ThreadSanitizer, and last every
# libFuzzer target for a bounded time (LINTROVA_FUZZ_SECONDS, 20 s each).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

jobs=$(nproc)
tools/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build --output-on-failure -j "$jobs"

tools/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DLINTROVA_SANITIZE=address \
  -DLINTROVA_WITH_QT=OFF -DLINTROVA_BUILD_BENCH=OFF
ctest --test-dir build-asan --output-on-failure -j "$jobs"

# The threaded parts (the document under several producers, the serial
# listeners, the socket readers) under ThreadSanitizer.
tools/build.sh build-tsan -DCMAKE_BUILD_TYPE=Debug -DLINTROVA_SANITIZE=thread \
  -DLINTROVA_WITH_QT=OFF -DLINTROVA_BUILD_BENCH=OFF
ctest --test-dir build-tsan --output-on-failure -j "$jobs"

# Every parser of outside input under libFuzzer, built with clang.
CC=clang-14 CXX=clang++-14 tools/build.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLINTROVA_FUZZ=ON \
  -DLINTROVA_WITH_QT=OFF -DLINTROVA_BUILD_BENCH=OFF -DLINTROVA_BUILD_TESTS=OFF \
  -DLINTROVA_FUZZ_SECONDS="${LINTROVA_FUZZ_SECONDS:-20}"
ctest --test-dir build-fuzz --output-on-failure -j "$jobs"
