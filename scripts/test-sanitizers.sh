#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan and runs it. Any report fails the
# run: undefined behaviour aborts (-fno-sanitize-recover), and so do memory
# errors and leaks. Only the toolkit's own findings are suppressed, each with
# its reason, in tests/sanitizers/*.supp. The build folder is kept, so that a
# second run rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-asan
jobs=$(nproc)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKORVEL_SANITIZE=ON -DKORVEL_BENCH=OFF
cmake --build "$build" -j "$jobs"

# shellcheck source=scripts/sanitizer-env.sh
. "$root/scripts/sanitizer-env.sh"
korvel_sanitizer_env "$root"

ctest --test-dir "$build" --output-on-failure -j "$jobs"
echo "Sanitizer run clean."
