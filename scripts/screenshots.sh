#!/usr/bin/env bash
# Refreshes the README's pictures in docs/ from the meaning-and-form
# example, on a virtual X display: the dialog's Files and Experiment pages
# and the "Corpus" window after a run. Needs a build with the tests
# (take_screenshots is built with them) and xvfb-run.
#
#   scripts/screenshots.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$(cd "${1:-build}" && pwd)
tool=$build/tests/e2e/take_screenshots

work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-screenshots.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -a examples/meaning-form/. "$work/"
cd "$work"
QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled: \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$tool" "$root/docs"
