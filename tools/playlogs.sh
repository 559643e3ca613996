#!/usr/bin/env bash
# Plays every script under tests/playthroughs headless with one seed and keeps each run's --log
# journal as OUT/NAME.log (NAME as CTest names the script: nanny.level01_bath). A change meant to
# leave play as it was leaves two such folders byte-equal:
#   tools/playlogs.sh build /tmp/before   # on the old tree
#   tools/playlogs.sh build /tmp/after    # on the new one
#   diff -r /tmp/before /tmp/after
# Scripts run from the build directory, as CTest runs them, each in a fresh writable directory
# under BUILD_DIR/playlogs (always the same path: the journal names it).
# Exit 1 when a script failed (its journal is kept all the same).
set -u
build=${1:?usage: playlogs.sh BUILD_DIR OUT_DIR [SEED]}
out=${2:?usage: playlogs.sh BUILD_DIR OUT_DIR [SEED]}
seed=${3:-1}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)
mkdir -p "$out"
rm -f "$out"/*.log
out=$(cd "$out" && pwd)
scratch=$build/playlogs
rm -rf "$scratch"
failed=0
while IFS= read -r script; do
  rel=${script#"$root/tests/playthroughs/"}
  name=${rel%.play}
  name=${name//\//.}
  mkdir -p "$scratch/$name"
  if ! (cd "$build" && ./desktop/careergame --headless --seed "$seed" --assets "$build/assets" \
      --writable "$scratch/$name" --log "$out/$name.log" --play "$script" >"$scratch/$name.out" 2>&1); then
    echo "$name: failed"; sed 's/^/  /' "$scratch/$name.out"; failed=1
  fi
done < <(find "$root/tests/playthroughs" -name '*.play' | sort)
echo "journals of $(find "$out" -name '*.log' | wc -l) scripts in $out"
exit $failed
