#!/usr/bin/env bash
# Builds hangdoor and plays a local game on the sample categories, in a scratch directory
# (build/play) that holds a copy of the sample data, so the source tree is never written.
# The game's last screen stays on the terminal when it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x build/apps/hangdoor ]; then
  echo "Building hangdoor in build/ (the first time takes a minute or two)..."
else
  echo "Bringing hangdoor in build/ up to date..."
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target hangdoor >/dev/null
mkdir -p build/play
cp data/Categor.eis data/*.dat build/play/
cd build/play
exec ../apps/hangdoor LOCAL
