#!/usr/bin/env bash
# The reliability suite at length, for a person to start (CI runs the short form):
# hundreds of kills during writes, then random play (taps, drags, scene jumps, suspends,
# low-memory warnings and window resizes up to 3840 x 2160) on one seed after another,
# with the hostile content server's attacks between the seeds, until the time is up.
# Build the sanitizer tree first (./test.sh does).
#   tools/reliability-long.sh [BUILD_DIR] [MINUTES] [KILLS_PER_SHARD]
# defaults: build-test, 30 minutes of random play, 100 kills in each of the 3 shards
# (KILLS_PER_SHARD 0 leaves the kills out). Any report stops the run with its seed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-test}
minutes=${2:-30}
kills=${3:-100}
tests="$build/tests"
[ -x "$tests" ] || { echo "no $tests: build first (./test.sh)" >&2; exit 2; }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0:abort_on_error=1

if [ "$kills" -gt 0 ]; then
    echo "== $((kills * 3)) kills during writes"
    TILSORA_KILLS=$kills "$tests" --gtest_filter='Shards/KillDuringWrites.*' --gtest_brief=1
fi

# The hostile content server's tests, when this build has them.
hostile=$("$tests" --gtest_list_tests | awk '/^[A-Za-z]/ && tolower($0) ~ /hostile/ {printf "%s*:", $1}')

echo "== random play for $minutes minutes${hostile:+, with the hostile server attacks}"
end=$(( $(date +%s) + minutes * 60 ))
seed=1
steps=${TILSORA_RANDOM_PLAY_STEPS:-6000}
while [ "$(date +%s)" -lt "$end" ]; do
    echo "-- seed $seed ($steps steps)"
    TILSORA_RANDOM_PLAY_SEED=$seed TILSORA_RANDOM_PLAY_STEPS=$steps \
        "$tests" --gtest_filter='RandomPlay.*' --gtest_brief=1 ||
        { echo "== random play broke on seed $seed (TILSORA_RANDOM_PLAY_SEED=$seed)" >&2; exit 1; }
    if [ -n "$hostile" ]; then
        "$tests" --gtest_filter="${hostile%:}" --gtest_brief=1 ||
            { echo "== the hostile server's attacks broke after seed $seed" >&2; exit 1; }
    fi
    seed=$((seed + 1))
done
echo "== nothing to report ($((seed - 1)) seeds)"
