#!/usr/bin/env bash
# The reliability suite at length, for a person to start (CI runs the short form):
# hundreds of kills during writes, the hostile content server's attacks, then random play
# (taps, drags, scene jumps, suspends, low-memory warnings and window resizes up to
# 3840 x 2160) on one seed after another until the time is up, every other seed against a
# hostile server. Build the sanitizer tree first (./test.sh does).
#   tools/reliability-long.sh [BUILD_DIR] [MINUTES] [KILLS_PER_SHARD]
# defaults: build-test, 30 minutes of random play, 100 kills in each of the 3 shards
# (KILLS_PER_SHARD 0 leaves the kills out); TILSORA_RANDOM_PLAY_STEPS steps a seed (6000).
# Any report stops the run, naming its seed and mode.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-test}
minutes=${2:-30}
kills=${3:-100}
tests="$build/tests"
[ -x "$tests" ] || { echo "no $tests: build first (./test.sh)" >&2; exit 2; }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0

if [ "$kills" -gt 0 ]; then
    echo "== $((kills * 3)) kills during writes"
    TILSORA_KILLS=$kills "$tests" --gtest_filter='Shards/KillDuringWrites.*' --gtest_brief=1
fi

echo "== the hostile content server against the game's own frame loop"
"$tests" --gtest_filter='HostileServer.*' --gtest_brief=1

echo "== random play for $minutes minutes, every other seed against a hostile server"
modes=(cut bomb drip slow silent)
steps=${TILSORA_RANDOM_PLAY_STEPS:-6000}
end=$(( $(date +%s) + minutes * 60 ))
seed=1
while [ "$(date +%s)" -lt "$end" ]; do
    hostile=""
    [ $((seed % 2)) -eq 0 ] && hostile=${modes[$(( (seed / 2) % ${#modes[@]} ))]}
    echo "-- seed $seed ($steps steps)${hostile:+, hostile server: $hostile}"
    TILSORA_RANDOM_PLAY_SEED=$seed TILSORA_RANDOM_PLAY_STEPS=$steps TILSORA_RANDOM_PLAY_HOSTILE=$hostile \
        "$tests" --gtest_filter='RandomPlay.*' --gtest_brief=1 ||
        { echo "== random play broke: TILSORA_RANDOM_PLAY_SEED=$seed TILSORA_RANDOM_PLAY_HOSTILE=$hostile" >&2; exit 1; }
    seed=$((seed + 1))
done
echo "== nothing to report ($((seed - 1)) seeds)"
