#!/usr/bin/env bash
# What idle nodes cost in memory under the three linkings of the programs, measured in one run:
# the default (the C++ runtime linked in, the shared C library, as the .deb ships them), both
# runtimes shared (NOOSE_STATIC_CXX_RUNTIME=OFF) and static PIEs (NOOSE_STATIC_PROGRAMS=ON).
#
# Usage: bench/node_memory.sh [NODES...]        (default: 1 10 50)
#
# Builds hangdoor each way in build/memory-default, build/memory-shared and build/memory-static
# (programs only), then for each count starts that many doors as a BBS does (`hangdoor
# noscN.cfg /FD`, each with a DOOR.SYS of its own, the caller's line a FIFO that stays open and
# silent, the console headless), waits until they sit at their first prompt, and sums
# /proc/PID/smaps_rollup over them: PSS (each shared page divided among the processes mapping
# it), and the private pages (clean + dirty) of one node, which is what every further node
# adds. The doors are then ended with SIGTERM, as a BBS ends a node.
set -euo pipefail
cd "$(dirname "$0")/.."
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1 10 50)
jobs="$(nproc 2>/dev/null || echo 2)"
[ "$jobs" -le 6 ] || jobs=6

linkings=(default shared static)
declare -A door options
options[default]="-DNOOSE_STATIC_CXX_RUNTIME=ON -DNOOSE_STATIC_PROGRAMS=OFF"
options[shared]="-DNOOSE_STATIC_CXX_RUNTIME=OFF -DNOOSE_STATIC_PROGRAMS=OFF"
options[static]="-DNOOSE_STATIC_PROGRAMS=ON"
for linking in "${linkings[@]}"; do
  dir="build/memory-$linking"
  echo "Building hangdoor ($linking) in $dir..." >&2
  # shellcheck disable=SC2086  # the options are words
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DNOOSE_TESTS=OFF -DNOOSE_BENCH=OFF \
    ${options[$linking]} >/dev/null
  cmake --build "$dir" -j "$jobs" --target hangdoor >/dev/null
  door[$linking]="$PWD/$dir/apps/hangdoor"
done
# A program just linked is dirty in the page cache until it is written back, and its pages
# would count as private to each door.
sync

scratch="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
cp data/Categor.eis data/*.dat "$scratch/"

# Sums of the fields of smaps_rollup over the given processes, in kB: "rss pss private".
measure() {
  local rss=0 pss=0 private=0 pid
  for pid in "$@"; do
    read -r r p c d < <(awk '/^Rss:/{r=$2} /^Pss:/{p=$2} /^Private_Clean:/{c=$2}
                             /^Private_Dirty:/{d=$2} END{print r, p, c, d}' \
                         "/proc/$pid/smaps_rollup")
    rss=$((rss + r)); pss=$((pss + p)); private=$((private + c + d))
  done
  echo "$rss $pss $private"
}

# Starts `count` idle doors of `binary`; their PIDs end up in pids.
start_doors() {
  local binary="$1" count="$2" i
  mkfifo "$scratch/line"
  for ((i = 1; i <= count; i++)); do
    mkdir -p "$scratch/node$i"
    cp docs/DOOR.SYS.sample "$scratch/node$i/DOOR.SYS"
    printf '%s\r\nBench\r\nSam\r\nSysop\r\n' "$scratch/node$i/DOOR.SYS" >"$scratch/nosc$i.cfg"
    (cd "$scratch" && HANGDOOR_CONSOLE=none exec "$binary" "nosc$i.cfg" /FD \
       <"$scratch/line" >/dev/null 2>&1) &
    pids+=($!)
  done
  exec 3>"$scratch/line"  # the doors' line opens now, and stays silent
  sleep 4                 # the ANSI probe waits 2 s; then the doors sit at their first prompt
}

stop_doors() {
  local pid
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
  exec 3>&-
  rm -rf "$scratch"/node* "$scratch"/nosc*.cfg "$scratch/line"
}

printf '%-7s %6s %12s %12s %16s %12s\n' linking nodes "RSS/node kB" "total PSS kB" \
  "private/node kB" "PSS/node kB"
for count in "${counts[@]}"; do
  for linking in "${linkings[@]}"; do
    start_doors "${door[$linking]}" "$count"
    read -r rss pss private < <(measure "${pids[@]}")
    printf '%-7s %6d %12d %12d %16d %12d\n' "$linking" "$count" $((rss / count)) "$pss" \
      $((private / count)) $((pss / count))
    stop_doors
  done
done
