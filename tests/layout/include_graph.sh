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
# Job headers are for their own job and the top (app/). A job reaches into another only for a
# scene both jobs show, named here as "from-job:header": the workshop shows the fire missions'
# award screen. Anything else two jobs share goes in toolkit/ or screens/.
shared_scenes=(
  "fire_workshop:fire_missions/Achiment_screen.h"
  "fire_workshop:fire_missions/MissionEnd.h"
)
while IFS= read -r hit; do
  rel=${hit%%:*}
  rel=${rel#"$game"/}
  header=$(sed -E 's/.*#include "jobs\/([^"]+)".*/\1/' <<<"$hit")
  case "$rel" in
    app/*) ;;
    jobs/*/*)
      job=${rel#jobs/}
      job=${job%%/*}
      [ "${header%%/*}" = "$job" ] && continue
      case " ${shared_scenes[*]} " in
        *" $job:$header "*) ;;
        *) echo "$rel: includes jobs/$header, another job's (shared scenes: ${shared_scenes[*]})"; bad=1 ;;
      esac
      ;;
    *) echo "$rel: includes a job's header"; bad=1 ;;
  esac
done < <(grep -rnE '^#include "jobs/[^/"]+/' "$game" --include='*.h' --include='*.cpp')
[ $bad = 0 ] && echo "include graph: one way"
exit $bad
