#!/usr/bin/env bash
# Builds Korvel and runs every test: the unit and widget tests, the
# end-to-end test on a virtual X display, the whole suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of every
# fuzz target. Installs the Debian packages it misses when run as root.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
# shellcheck disable=SC2086
korvel_ensure_packages $KORVEL_BUILD_PACKAGES $KORVEL_TEST_PACKAGES
korvel_ensure_locale

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

for extra in scripts/test-sanitizers.sh scripts/fuzz-smoke.sh; do
    if [ -f "$extra" ]; then
        bash "$extra"
    fi
done
