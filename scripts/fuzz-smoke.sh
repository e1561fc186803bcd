#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one over its seed corpus, so a parser
# that crashes on odd bytes, or breaks a property its target checks, fails the test command.
#
#   scripts/fuzz-smoke.sh                          every target briefly (20000 inputs)
#   scripts/fuzz-smoke.sh --long SECONDS [NAME...] every target (or the ones named, such as
#                                                  door32_sys) for SECONDS each
#
# A long run keeps what it finds in build-fuzz/found/NAME, next to the seed corpus, so the next
# long run goes on from there; an input that fails is written to build-fuzz/found/NAME-crash-*
# and shown with the target's report.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=0
if [ "${1:-}" = "--long" ]; then
  [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [--long SECONDS [NAME...]]" >&2; exit 2; }
  seconds=$2
  shift 2
elif [ $# -gt 0 ]; then
  echo "usage: $0 [--long SECONDS [NAME...]]" >&2
  exit 2
fi
command -v clang++ >/dev/null || { echo "clang++ not found: fuzz targets skipped"; exit 0; }
ls fuzz/*_fuzz.cpp >/dev/null 2>&1 || exit 0
if [ $# -gt 0 ]; then
  names=("$@")
else
  names=($(cd fuzz && ls *_fuzz.cpp | sed 's/_fuzz\.cpp$//'))
fi
for name in "${names[@]}"; do
  [ -f "fuzz/${name}_fuzz.cpp" ] || { echo "no fuzz target $name" >&2; exit 2; }
done
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNOOSE_FUZZ=ON \
  -DNOOSE_TESTS=OFF -DNOOSE_BENCH=OFF -DNOOSE_SANITIZE=ON >/dev/null
cmake --build build-fuzz -j "$(nproc 2>/dev/null || echo 2)" \
  --target $(printf '%s_fuzz ' "${names[@]}")
for name in "${names[@]}"; do
  corpus="fuzz/corpus/$name"
  mkdir -p "$corpus"
  if [ "$seconds" -gt 0 ]; then
    found="build-fuzz/found/$name"
    mkdir -p "$found"
    echo "fuzz target $name: $seconds seconds"
    log=$(mktemp)
    "build-fuzz/fuzz/${name}_fuzz" -max_total_time="$seconds" -max_len=4096 \
      -artifact_prefix="build-fuzz/found/$name-" "$found" "$corpus" >"$log" 2>&1 \
      || { cat "$log"; rm -f "$log"; echo "fuzz target $name failed"; exit 1; }
    grep -E '^Done [0-9]+ runs' "$log" || tail -n 1 "$log"
    rm -f "$log"
  else
    work=$(mktemp -d)
    "build-fuzz/fuzz/${name}_fuzz" -runs=20000 -max_len=4096 -seed=1 "$work" "$corpus" \
      >/dev/null 2>"$work.log" || { cat "$work.log"; echo "fuzz target $name failed"; exit 1; }
    rm -rf "$work" "$work.log"
  fi
done
echo "Fuzz targets ran clean."
