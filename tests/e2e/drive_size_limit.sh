#!/usr/bin/env bash
# Drives the built program, under a file-size limit (ulimit -f) smaller
# than the star file it compiles, into Compile. The write past the limit
# must fail as on a full disk: a box comes up, the program lives on, the
# old star file is whole; then Escape ends the program. By default the
# system would kill the program part-way, with no box.
#
#   drive_size_limit.sh KORVEL EXAMPLE_DIR
#
# Needs an X display (run it under xvfb-run) and xdotool.
set -euo pipefail

korvel=$1
example=$(cd "$2" && pwd)

. "$(dirname "$0")/e2e_lib.sh"

cp -a "$example/." "$work/"
# 99 inputs of 99 slots: a star file of some 40 KB, above the limit below.
sed -i 's/^\[NInputs\]:.*/[NInputs]:99/; s/^\[NOutputs\]:.*/[NOutputs]:99/' "$work/.korvelrc"
star="$work/$(sed -n 's/^\[starfile\]://p' "$work/.korvelrc")"
before=$(sha256sum <"$star")

# In KiB; the program alone runs under it.
ulimit -S -f 4
start_program "$korvel"
ulimit -S -f unlimited

press_until 20 alt+f alt+c -- warning_box || fail "Compile showed no box for a star file past the limit"
close_warning_box

[ "$(sha256sum <"$star")" = "$before" ] || fail "the star file changed"
if ls -A "$work" | grep -q '^\.korvel-'; then
    fail "a temporary file was left behind"
fi

quit_program
echo "PASS: a star file past the file-size limit is refused with a box"
