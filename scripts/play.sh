#!/usr/bin/env bash
# Builds hangdoor and plays a local game on the sample categories, in a scratch directory
# (build/play) that holds a copy of the sample data, so the source tree is never written.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target hangdoor >/dev/null
mkdir -p build/play
cp data/Categor.eis data/*.dat build/play/
cd build/play
exec ../apps/hangdoor LOCAL
