#!/bin/sh
# Frame times of every play script for this build and for another revision built beside it
# (today's main by default), side by side in one run: bench_frames --base.
#
#   bench/frame_times.sh BUILD [REVISION] [bench_frames options...]
#
# The other revision is exported from git into BUILD/frames-base/src (its own sources, assets and
# program; this tree's bench_frames.cpp is compiled against it), built in BUILD/frames-base/build,
# and kept for the next run. A revision that is this tree's HEAD, or no git at hand, gives this
# build's figures alone.
set -eu
build=${1:?usage: frame_times.sh BUILD [REVISION] [options...]}
shift
revision=${1:-main}
[ $# -gt 0 ] && shift
root=$(cd "$(dirname "$0")/.." && pwd)
self="$build/bench/bench_frames"
if [ ! -x "$self" ]; then
  echo "frame_times: $self is not built" >&2
  exit 1
fi

base_commit=$(git -C "$root" rev-parse --verify -q "$revision^{commit}" 2>/dev/null || true)
head_commit=$(git -C "$root" rev-parse --verify -q HEAD 2>/dev/null || true)
if [ -z "$base_commit" ] || [ "$base_commit" = "$head_commit" ]; then
  echo "frame_times: no other revision to compare with ($revision): this build alone"
  exec "$self" "$@"
fi

base="$build/frames-base"
if [ "$(cat "$base/commit" 2>/dev/null || true)" != "$base_commit" ]; then
  echo "frame_times: building $revision ($base_commit) in $base"
  rm -rf "$base/src"
  mkdir -p "$base/src"
  git -C "$root" archive "$base_commit" | tar -x -C "$base/src"
  echo "$base_commit" > "$base/commit"
fi
cp "$root/bench/bench_frames.cpp" "$base/src/bench/bench_frames.cpp"
launcher=""
command -v ccache > /dev/null 2>&1 && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
cmake -S "$base/src" -B "$base/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo $launcher > "$base/cmake.log" 2>&1 ||
  { echo "frame_times: $revision does not configure (see $base/cmake.log)" >&2; exit 1; }
cmake --build "$base/build" -j "$(nproc)" --target bench_frames assets > "$base/build.log" 2>&1 ||
  { echo "frame_times: $revision does not build (see $base/build.log)" >&2; exit 1; }
exec "$self" --base "$base/build/bench/bench_frames" "$@"
