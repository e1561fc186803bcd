#!/usr/bin/env bash
# Builds the door and runs a loopback telnet node on the sample categories, so a remote call can
# be tried on one machine: `telnet localhost 2323` (or a BBS terminal) in another window plays.
# Usage: scripts/telnet-node.sh [PORT]   (default 2323; Ctrl-C ends the node and its calls)
set -euo pipefail
cd "$(dirname "$0")/.."
port="${1:-2323}"
echo "Bringing hangdoor and hangtelnet in build/ up to date..."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target hangdoor hangtelnet >/dev/null
mkdir -p build/play
cp data/Categor.eis data/*.dat build/play/
echo "Listening on 127.0.0.1:$port: run 'telnet localhost $port' in another window."
exec build/apps/hangtelnet --port "$port" --game build/play
