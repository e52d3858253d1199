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

# In CI (as root), the planted-link test needs the kernel's protection of
# links in sticky folders, the usual default; it is put back afterwards.
# Where it cannot be set, that test says it is skipped and why.
if [ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ] \
    && [ "$(cat /proc/sys/fs/protected_symlinks 2>/dev/null)" = 0 ] \
    && sysctl -qw fs.protected_symlinks=1 2>/dev/null; then
    trap 'sysctl -qw fs.protected_symlinks=0' EXIT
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
