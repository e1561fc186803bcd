#!/usr/bin/env bash
# Fails when a C++ source is not formatted as .clang-format says, or when an include climbs
# with "..": a quoted "../" resolves relative to the including file and <../x> relative to an
# include root, either way reaching another layer's headers around the roots each library is
# given.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h')
[ ${#files[@]} -eq 0 ] && exit 0
clang-format --dry-run --Werror "${files[@]}"
if grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](\.\.?/|[^">]*/\.\./)' "${files[@]}"; then
  echo 'Include headers from the root of their library ("screen/show_text.h"), never through "..".' >&2
  exit 1
fi
