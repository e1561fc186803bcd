#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one briefly over its seed corpus, so a
# parser that crashes on odd bytes fails the test command. Longer runs: run a target by hand.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang++ >/dev/null || { echo "clang++ not found: fuzz targets skipped"; exit 0; }
ls fuzz/*_fuzz.cpp >/dev/null 2>&1 || exit 0
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNOOSE_FUZZ=ON \
  -DNOOSE_TESTS=OFF -DNOOSE_BENCH=OFF -DNOOSE_SANITIZE=ON >/dev/null
cmake --build build-fuzz -j "$(nproc 2>/dev/null || echo 2)" --target $(cd fuzz && ls *_fuzz.cpp | sed 's/\.cpp$//')
for source in fuzz/*_fuzz.cpp; do
  name=$(basename "$source" .cpp)
  corpus="fuzz/corpus/${name%_fuzz}"
  mkdir -p "$corpus"
  work=$(mktemp -d)
  "build-fuzz/fuzz/$name" -runs=20000 -max_len=4096 -seed=1 "$work" "$corpus" >/dev/null 2>"$work.log" \
    || { cat "$work.log"; echo "fuzz target $name failed"; exit 1; }
  rm -rf "$work" "$work.log"
done
echo "Fuzz targets ran clean."
