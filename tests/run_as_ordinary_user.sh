#!/usr/bin/env bash
# Runs the tests that need ordinary file permissions (an unreadable or
# unwritable file) as an ordinary user: as root, which reads and writes
# every file, those tests skip themselves. Needs root to switch, as in CI;
# run by anyone else, the test programs already run them, and this skips.
# Arguments: the test programs. Any of their selected tests that is
# skipped, or a program that runs none, fails this run.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
    echo "Not root: the permission tests run in the test programs themselves."
    exit 77
fi
filter='*unreadable*:*unwritable*:CompileRun.AScriptThatCannotBeOpened*'
# A throwaway user and group, without an entry in the user list.
id=54321
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvel-as-user.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
failed=0
for program in "$@"; do
    # A copy, so that the user needs no way into the build folder.
    cp "$program" "$scratch/"
    copy=$scratch/$(basename "$program")
    log=$scratch/$(basename "$program").log
    if ! setpriv --reuid="$id" --regid="$id" --clear-groups \
        env -u XDG_RUNTIME_DIR HOME="$scratch" TMPDIR=/tmp QT_QPA_PLATFORM=offscreen \
        "$copy" --gtest_filter="$filter" >"$log" 2>&1; then
        failed=1
    fi
    cat "$log"
    if grep -q '^\[  SKIPPED \]' "$log" || ! grep -Eq '^\[  PASSED  \] [1-9]' "$log"; then
        echo "!! $(basename "$program"): a permission test was skipped or none ran" >&2
        failed=1
    fi
done
exit "$failed"
