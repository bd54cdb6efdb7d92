#!/usr/bin/env bash
# Sets up what is missing, builds, starts the local content server and the game.
# Extra arguments go to the game (see: build/tilsora --help).
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"

jobs=$(nproc 2>/dev/null || echo 2)
build=${TILSORA_BUILD:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTILSORA_SANITIZE=OFF -DTILSORA_BUILD_TESTS=OFF -DTILSORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target tilsora content-server assets

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${1:-}" != "--headless" ]; then
    cat <<MSG
No display found (DISPLAY and WAYLAND_DISPLAY are unset), so no window can open.
Run the game in a virtual display:
    xvfb-run -s "-screen 0 1280x720x24" ./run.sh
MSG
    if ! command -v xvfb-run >/dev/null 2>&1; then
        cat <<MSG
(xvfb-run is not installed; it comes with the Debian package xvfb:
    sudo apt-get install xvfb)
MSG
    fi
    cat <<MSG
or headless with a script of commands (see README.md):
    ./run.sh --headless --script my-script.txt
MSG
    exit 1
fi

# Analytics goes to a collector beside the content server: its batches land in
# $build/collector/events.jsonl. The keys are made afresh for each run and kept only in the
# configuration file, which the game and the collector both read.
collector_dir="$build/collector"
mkdir -p "$collector_dir"
analytics_config="$collector_dir/analytics.ini"
hex() { od -An -N"$1" -tx1 /dev/urandom | tr -d ' \n'; }
primary_key=$(hex 10 | tr a-f A-F) game_key=$(hex 16) secret_key=$(hex 20)
write_analytics_config() {  # $1: the collector's address, empty before it runs
    local keys="{\"primaryKey\": \"$primary_key\", \"gameKey\": \"$game_key\", \"secretKey\": \"$secret_key\"}"
    (umask 077; cat >"$analytics_config.tmp" <<JSON
{"primaryUrl": "$1", "secondaryUrl": "$1", "gatherMs": 500,
 "apple": $keys, "google": $keys, "amazon": $keys}
JSON
    ) && mv "$analytics_config.tmp" "$analytics_config"
}
write_analytics_config ""

# The content server serves the sample picture bundles on 127.0.0.1 for this run only.
content_log=$(mktemp)
"$build/tools/content-server/content-server" --root "$build/content" --host 127.0.0.1 --port 0 \
    --collect "$collector_dir/events.jsonl" --collect-keys "$analytics_config" >"$content_log" 2>&1 &
server_pid=$!
trap 'kill $server_pid 2>/dev/null || true; rm -f "$content_log"' EXIT
url=""
for _ in $(seq 1 50); do
    url=$(grep -o 'http://127.0.0.1:[0-9]*' "$content_log" | head -n 1 || true)
    [ -n "$url" ] && break
    sleep 0.1
done
[ -n "$url" ] || echo "warning: the content server did not start; downloadable bundles are unavailable" >&2
collect_url=""
for _ in $(seq 1 20); do
    collect_url=$(grep -o 'collecting on http://127.0.0.1:[0-9]*/collect' "$content_log" | head -n 1 | cut -d' ' -f3 || true)
    [ -n "$collect_url" ] || [ -z "$url" ] && break
    sleep 0.1
done
write_analytics_config "$collect_url"
[ -z "$collect_url" ] || echo "analytics events arrive in $collector_dir/events.jsonl"

# The reachability probe asks the local server too, so bundles download on a machine
# without internet.
"$build/tilsora" --resources-dir "$build/resources" --analytics-config "$analytics_config" \
    ${url:+--content-server "$url/tilsora" --probe-host "${url#http://}"} "$@"
