#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a library's file includes a header of a layer above its own, or
# of another layer on its own floor. The floors from the bottom: model and
# file (the report file writer, which needs no other layer) on the ground
# floor, then input, report, print, ui. (Qt headers are kept out of the
# Qt-free layers by the build itself: their targets do not link Qt, so its
# headers are not found.)
#
# The shared code of the tests, the benchmarks and the fuzzer (tests/support/,
# bench/, fuzz/) stands beside the program, not in it: it may include any
# layer of the program, and tests/support/, but nothing else of tests/ (a
# suite's own files, e.g. tests/ui/window_fixture.h), nor of bench/ or fuzz/
# from outside them; what two of them share belongs in tests/support/.
set -u
cd "$1" || exit 1
layers=(model file input report print ui)
declare -A floor=([model]=0 [file]=0 [input]=1 [report]=2 [print]=3 [ui]=4)
rank() { [ -n "$1" ] && [ -n "${floor[$1]+set}" ] && echo "${floor[$1]}" || echo -1; }
bad=0
checked=0
for own in "${layers[@]}"; do
  own_rank=$(rank "$own")
  while IFS= read -r -d '' file; do
    checked=$((checked + 1))
    while IFS= read -r included; do
      layer=${included%%/*}
      r=$(rank "$layer")
      if [ "$r" -lt 0 ] && [ "$included" = "${included#*/}" ]; then
        echo "$file: includes \"$included\", which names no layer"; bad=1
      elif [ "$r" -gt "$own_rank" ]; then
        echo "$file: includes \"$included\" from $layer, above $own"; bad=1
      elif [ "$r" -eq "$own_rank" ] && [ "$layer" != "$own" ]; then
        echo "$file: includes \"$included\" from $layer, beside $own on its floor"; bad=1
      fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" | grep -v '\.moc$')
  done < <(find "$own" -name '*.cpp' -print0 -o -name '*.h' -print0)
done
# Includes, as a folder's own names or from the source root.
beside=(tests/support bench fuzz)
for own in "${beside[@]}"; do
  [ -d "$own" ] || continue
  while IFS= read -r -d '' file; do
    checked=$((checked + 1))
    while IFS= read -r included; do
      layer=${included%%/*}
      if [ "$(rank "$layer")" -ge 0 ] || [ "${included#tests/support/}" != "$included" ]; then
        continue
      elif [ "$included" = "${included#*/}" ]; then
        echo "$file: includes \"$included\", which names no layer"; bad=1
      elif [ "$layer" = tests ] || [ "$layer" = bench ] || [ "$layer" = fuzz ]; then
        echo "$file: includes \"$included\"; $own may take only the program's layers and tests/support/"; bad=1
      fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" | grep -v '\.moc$')
  done < <(find "$own" -name '*.cpp' -print0 -o -name '*.h' -print0)
done
[ "$checked" -gt 0 ] || { echo "no library files found"; echo "0 passed, 1 failed"; exit 1; }
if [ $bad -eq 0 ]; then
  echo "layers: $checked files include only their own layer or those on floors below (tests/support, bench, fuzz: the layers and tests/support)"
  echo "1 passed, 0 failed"
else
  echo "0 passed, 1 failed"; exit 1
fi
