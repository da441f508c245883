#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a tracked C++ file differs from what the committed .clang-format makes of it.
set -u
cd "$1" || exit 1
formatter=$(command -v clang-format-14 || command -v clang-format) ||
  { echo "clang-format is not installed"; exit 1; }
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
else
  mapfile -d '' files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0)
fi
[ ${#files[@]} -gt 0 ] || { echo "no C++ files found"; exit 1; }
if "$formatter" --style=file --dry-run -Werror "${files[@]}"; then
  echo "format: ${#files[@]} files as .clang-format has them"
  echo "1 passed, 0 failed"
else
  echo "run: clang-format -i on the files above"
  echo "0 passed, 1 failed"
  exit 1
fi
