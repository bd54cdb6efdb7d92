#!/usr/bin/env bash
# Sets up what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

jobs=$(nproc 2>/dev/null || echo 2)
build=${TILSORA_TEST_BUILD:-build-test}
# No optimisation, with line tables: sanitizer reports stay readable and the build stays
# quick on two cores.
cmake -S . -B "$build" -DTILSORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O0 -g1" >/dev/null
cmake --build "$build" -j "$jobs"
cd "$build"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
ctest -j "$jobs" --output-on-failure --timeout 300
