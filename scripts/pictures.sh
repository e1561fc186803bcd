#!/usr/bin/env bash
# Makes the README's pictures again (docs/pictures/*.png) from a scripted call of the real
# game, drawn with the project's own font. Needs zlib (Debian: zlib1g-dev) besides what the
# build needs.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target make_pictures >/dev/null
build/tools/make_pictures data docs/pictures
