#!/usr/bin/env bash
# Builds and runs every test: formatting check, a normal build, clang-tidy, and a build under
# AddressSanitizer + UndefinedBehaviorSanitizer. Benchmarks are built, not run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

./scripts/check-format.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

# The checks of .clang-tidy over the build's compile database, where clang-tidy is installed.
# The database is the compiler's own (GCC's warning options mean nothing to clang, and sign
# conversions are not among the warnings the build asks for).
if command -v run-clang-tidy >/dev/null && command -v clang-tidy >/dev/null; then
  if ! run-clang-tidy -p build -j "$jobs" -quiet -extra-arg=-Wno-unknown-warning-option \
      -extra-arg=-Wno-sign-conversion >build/clang-tidy.log 2>&1; then
    sed 's/\x1b\[[0-9;]*m//g' build/clang-tidy.log | grep -E -A3 '(warning|error):' >&2 || true
    echo "clang-tidy found problems (the whole output: build/clang-tidy.log)" >&2
    exit 1
  fi
else
  echo "clang-tidy not found: its checks skipped"
fi

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DNOOSE_SANITIZE=ON -DNOOSE_BENCH=OFF >/dev/null
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs" --timeout 600

if [ -x scripts/fuzz-smoke.sh ]; then
  ./scripts/fuzz-smoke.sh
fi
echo "All tests passed."
