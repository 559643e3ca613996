#!/usr/bin/env bash
# The CPU the program takes idling on the main menu in a window, for each way of presenting the
# frame, on a virtual X server of its own (a machine without a graphics card, as CI is).
#
#   bench/window_cpu.sh [BUILD_DIR]      (make bench runs it)
#
# Each run opens the game, waits for the main menu and a moment more, then reads the process's CPU
# time (user + system) over MEASURE_SECONDS (default 10). Exits 1 when the path the program
# chooses by itself takes 35 % of one core or more. Other work on the machine makes the figures
# noisy: run it on a quiet machine, and more than once.
set -euo pipefail

build=${1:-build}
program=$build/desktop/careergame
seconds=${MEASURE_SECONDS:-10}
limit=35
if [ ! -x "$program" ]; then
  echo "window_cpu: no program at $program (build first)" >&2
  exit 2
fi
if ! command -v Xvfb >/dev/null; then
  echo "window_cpu: Xvfb is missing (make deps installs the xvfb package)" >&2
  exit 2
fi

work=$(mktemp -d)
xvfb=""
game=""
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null && wait "$game" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display itself and writes its number.
Xvfb -displayfd 1 -screen 0 1280x1280x24 -nolisten tcp >"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  grep -q . "$work/display" 2>/dev/null && break
  sleep 0.1
done
display=:$(tr -d '\n' <"$work/display")
if [ "$display" = ":" ]; then
  echo "window_cpu: Xvfb did not start: $(cat "$work/xvfb.log")" >&2
  exit 2
fi

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
status=0
printf 'idle main menu, %s s, %s (CPU figures are noisy when the machine is busy)\n' "$seconds" "$display"
for renderer in auto surface accelerated; do
  run=$work/$renderer
  mkdir -p "$run"
  DISPLAY=$display SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$program" --renderer "$renderer" \
    --assets "$build/assets" --writable "$run" --seed 1 --log "$run/log.jsonl" >"$run/out.txt" 2>&1 &
  game=$!
  # The splash takes a second; the log is written out when the program ends, so it is read then.
  sleep 3
  t0=$(date +%s.%N)
  c0=$(cpu_ticks "$game")
  sleep "$seconds"
  c1=$(cpu_ticks "$game")
  t1=$(date +%s.%N)
  kill "$game"
  wait "$game" || true
  game=""
  last_scene=$(grep -o '"kind":"scene","name":"[A-Za-z]*"' "$run/log.jsonl" | tail -1 || true)
  if [ "$last_scene" != '"kind":"scene","name":"MainScreen"' ]; then
    echo "window_cpu: $renderer: not measured on the main menu (last scene: ${last_scene:-none})" >&2
    cat "$run/out.txt" >&2
    exit 2
  fi
  percent=$(awk -v c="$((c1 - c0))" -v hz="$ticks" -v a="$t0" -v b="$t1" 'BEGIN {printf "%.1f", 100 * c / hz / (b - a)}')
  chosen=$(grep -o 'window: presenting through [^"]*' "$run/log.jsonl" | head -1)
  verdict=""
  if [ "$renderer" = auto ]; then
    if awk -v p="$percent" -v l="$limit" 'BEGIN {exit !(p < l)}'; then
      verdict=" (under $limit %)"
    else
      verdict=" (OVER $limit %)"
      status=1
    fi
  fi
  printf '  %-12s %5s %% of one core%s\n      %s\n' "$renderer" "$percent" "$verdict" "${chosen#window: }"
done
exit $status
