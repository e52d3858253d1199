#!/usr/bin/env bash
# Builds Korvel and runs every test: the unit and widget tests, the
# end-to-end test on a virtual X display, the whole suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of every
# fuzz target. Installs the Debian packages it misses when run as root.
# Run as root (as in CI), the tests that need an ordinary user's
# permissions run as one.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
# shellcheck disable=SC2086
korvel_ensure_packages $KORVEL_BUILD_PACKAGES $KORVEL_TEST_PACKAGES
korvel_ensure_locale

# In CI (as root), the tests of links planted and files left in sticky
# folders need the kernel's protections there, the usual defaults; each is
# put back afterwards. Where one cannot be set, its tests say they are
# skipped and why, or test the behaviour without it.
restore_protections=""
if [ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ]; then
    for setting in /proc/sys/fs/protected_symlinks /proc/sys/fs/protected_regular; do
        if [ "$(cat "$setting" 2>/dev/null)" = 0 ] && (echo 1 > "$setting") 2>/dev/null; then
            restore_protections="$restore_protections $setting"
        fi
    done
fi
if [ -n "$restore_protections" ]; then
    trap 'for setting in $restore_protections; do echo 0 > "$setting"; done' EXIT
fi

jobs=$(nproc)
# The main build fails on any warning; the sanitizer and fuzz builds use
# other compilers' warnings and do not.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

for extra in scripts/test-sanitizers.sh scripts/fuzz-smoke.sh; do
    if [ -f "$extra" ]; then
        bash "$extra"
    fi
done
