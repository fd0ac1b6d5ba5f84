#!/usr/bin/env bash
# Builds the fuzz target into build-fuzz/fuzz_run with clang's libFuzzer, ASan and UBSan,
# and a 7-byte input buffer so that every event can meet a refill.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build-fuzz
sources=$(ls src/*/*.cpp | grep -v src/cli/main.cpp)
clang++-14 -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -DTRACKSNIP_INPUT_BUFFER=7 \
  -Isrc $sources fuzz/fuzz_run.cpp -o build-fuzz/fuzz_run
