#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a library's file includes a header of a layer above its own.
# The layers from the bottom: model, input, report, file, print, ui. (Qt headers
# are kept out of the Qt-free layers by the build itself: their targets do
# not link Qt, so its headers are not found.)
set -u
cd "$1" || exit 1
layers=(model input report file print ui)
rank() { local i; for i in "${!layers[@]}"; do [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }; done; echo -1; }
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
      fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" | grep -v '\.moc$')
  done < <(find "$own" -name '*.cpp' -print0 -o -name '*.h' -print0)
done
[ "$checked" -gt 0 ] || { echo "no library files found"; echo "0 passed, 1 failed"; exit 1; }
if [ $bad -eq 0 ]; then
  echo "layers: $checked files include only their own layer or those below"
  echo "1 passed, 0 failed"
else
  echo "0 passed, 1 failed"; exit 1
fi
