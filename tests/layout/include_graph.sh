#!/usr/bin/env bash
# The game's folders depend one way: jobs -> screens, toolkit, bridge, state -> engine, and app
# (the top) on everything. Fails naming each include that points the wrong way.
set -u
game=${1:?usage: include_graph.sh GAME_DIR}
declare -A allowed=(
  [state]="engine state"
  [bridge]="engine state bridge"
  [toolkit]="engine state bridge toolkit"
  [screens]="engine state bridge toolkit screens"
  [jobs]="engine state bridge toolkit screens jobs"
)
bad=0
for folder in "${!allowed[@]}"; do
  [ -d "$game/$folder" ] || continue
  while IFS= read -r hit; do
    file=${hit%%:*}
    target=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$hit")
    case " ${allowed[$folder]} " in
      *" $target "*) ;;
      *) echo "${file#"$game"/}: includes $target/ (a $folder file may include only: ${allowed[$folder]})"; bad=1 ;;
    esac
  done < <(grep -rnE '^#include "[^/"]+/' "$game/$folder" --include='*.h' --include='*.cpp')
done
# Job headers are for the jobs (the workshop shows the fire-fighting award screen) and the top.
while IFS= read -r hit; do
  rel=${hit%%:*}
  rel=${rel#"$game"/}
  case "$rel" in
    jobs/* | app/*) ;;
    *) echo "$rel: includes a job's header"; bad=1 ;;
  esac
done < <(grep -rnE '^#include "jobs/[^/"]+/' "$game" --include='*.h' --include='*.cpp')
[ $bad = 0 ] && echo "include graph: one way"
exit $bad
