#!/usr/bin/env bash
# Builds the door and runs a loopback telnet node on the sample categories, so a remote call can
# be tried on one machine: `telnet localhost 2323` (or a BBS terminal) in another window plays.
# Usage: scripts/telnet-node.sh [PORT [CHARSET]]   (default 2323; Ctrl-C ends the node and its
# calls). CHARSET is the callers' HANGDOOR_CHARSET: cp437 (the default) for SyncTERM and other
# BBS terminals, utf-8 for telnet in a UTF-8 terminal (xterm, most terminal windows), auto to let
# the door ask each terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
port="${1:-2323}"
charset="${2:-${HANGDOOR_CHARSET:-cp437}}"
case "$charset" in
  cp437 | utf-8 | auto) ;;
  *) echo "usage: $0 [PORT [cp437|utf-8|auto]]" >&2; exit 2 ;;
esac
echo "Bringing hangdoor and hangtelnet in build/ up to date..."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target hangdoor hangtelnet >/dev/null
mkdir -p build/play
cp data/Categor.eis data/*.dat build/play/
echo "Listening on 127.0.0.1:$port: run 'telnet localhost $port' in another window."
if [ "$charset" = cp437 ]; then
  echo "Callers get code page 437. For telnet in a UTF-8 terminal (a blank banner and broken"
  echo "boxes otherwise), start it with: $0 $port utf-8"
else
  echo "Callers get HANGDOOR_CHARSET=$charset."
fi
HANGDOOR_CHARSET="$charset" exec build/apps/hangtelnet --port "$port" --game build/play
