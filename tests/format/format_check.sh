#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a tracked C++ file differs from what the committed .clang-format makes of it.
# The tree is kept so that clang-format 14 (Debian 12) and 19 (Debian 13) both
# leave it as it is (.clang-format says how); the version that ran is named.
set -u
cd "$1" || exit 1
formatter=$(command -v clang-format) || { echo "clang-format is not installed"; exit 1; }
version=$("$formatter" --version | sed -n 's/.*clang-format version \([0-9]*\)\..*/\1/p')
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
else
  mapfile -d '' files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0)
fi
[ ${#files[@]} -gt 0 ] || { echo "no C++ files found"; exit 1; }
if "$formatter" --style=file --dry-run -Werror "${files[@]}"; then
  echo "format: ${#files[@]} files as .clang-format has them (clang-format $version)"
  echo "1 passed, 0 failed"
else
  echo "run: clang-format -i on the files above (clang-format $version)"
  case $version in
    14 | 19) ;;
    *) echo "the tree is kept as clang-format 14 and 19 both format it; where only" \
            "clang-format $version differs, that may be its own reading of .clang-format" ;;
  esac
  echo "0 passed, 1 failed"
  exit 1
fi
