#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each one for
# a short while (KORVEL_FUZZ_SECONDS, default 30) on a scratch copy of its
# seed corpus, so the checkout stays clean. Any crash, sanitizer report,
# timeout or disagreement with the reference procedure fails the run; the
# input that caused it is kept and its path printed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-fuzz
seconds=${KORVEL_FUZZ_SECONDS:-30}
jobs=$(nproc)

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_FUZZ=ON -DKORVEL_TESTS=OFF \
    -DKORVEL_BENCH=OFF
cmake --build "$build" -j "$jobs"

# shellcheck source=scripts/sanitizer-env.sh
. "$root/scripts/sanitizer-env.sh"
korvel_sanitizer_env "$root"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvel-fuzz-smoke.XXXXXX")
failed=()
ran=0
for target in "$build"/tests/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus=$scratch/$name/corpus
    findings=$scratch/$name/findings
    mkdir -p "$corpus" "$findings"
    if [ -d "$root/tests/fuzz/corpus/$name" ]; then
        cp -R "$root/tests/fuzz/corpus/$name/." "$corpus/"
    fi
    options=()
    if [ -f "$root/tests/fuzz/$name.dict" ]; then
        options+=(-dict="$root/tests/fuzz/$name.dict")
    fi
    ran=$((ran + 1))
    log=$scratch/$name/log
    # The target runs in its scratch folder: whatever files it writes, and
    # the crash reproducer, stay out of the checkout. Its progress lines go
    # to a log that is shown only when it finds something.
    if (cd "$scratch/$name" && "$target" -max_total_time="$seconds" \
            -timeout=25 -rss_limit_mb=3072 -print_final_stats=1 \
            -artifact_prefix="$findings/" "${options[@]}" "$corpus" >"$log" 2>&1); then
        summary=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)
        echo "== $name: ${seconds}s clean ${summary:+($summary)}"
    else
        failed+=("$name")
        tail -n 150 "$log" >&2
        echo "!! $name found a fault; reproducer kept in $findings" >&2
    fi
done

if [ "$ran" -eq 0 ]; then
    echo "No fuzz target was built." >&2
    exit 1
fi
if [ "${#failed[@]}" -ne 0 ]; then
    echo "Fuzzing found faults in: ${failed[*]}" >&2
    exit 1
fi
rm -rf "$scratch"
echo "All $ran fuzz targets ran clean."
