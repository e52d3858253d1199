#!/usr/bin/env bash
# Builds Korvel and starts it in a fresh copy of the "variation" example, so
# that the checkout stays clean. Needs a display to show its window on; on a
# machine without one, log in with ssh -X from a computer that has one.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
. scripts/deps.sh
# shellcheck disable=SC2086
korvel_ensure_packages $KORVEL_BUILD_PACKAGES

cmake -S . -B build-app -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DKORVEL_TESTS=OFF -DKORVEL_BENCH=OFF
cmake --build build-app --target korvel -j "$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Korvel is built in build-app, but it needs a display to show its window on." >&2
    echo "On a machine without one, log in with ssh -X (or ssh -Y) from a computer that has one," >&2
    echo "and run ./start.sh there; ./test.sh checks everything without a display." >&2
    exit 1
fi

workdir=$(mktemp -d "${TMPDIR:-/tmp}/korvel-variation.XXXXXX")
cp -a examples/variation/. "$workdir/"
echo "Korvel works in $workdir (a copy of examples/variation)."
cd "$workdir"
exec "$root/build-app/korvel" "$@"
