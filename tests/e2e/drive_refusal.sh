#!/usr/bin/env bash
# Drives the built program into a refused Start whose message holds a file
# name that looks like markup: an image tag that names a named pipe. The
# box must come up and show the name as text (a box that took it for markup
# would open the pipe to load the image and hang there), close with Return,
# and leave every file as it was; then Escape ends the program.
#
#   drive_refusal.sh KORVEL EXAMPLE_DIR
#
# Needs an X display (run it under xvfb-run) and xdotool.
set -euo pipefail

korvel=$1
example=$(cd "$2" && pwd)

. "$(dirname "$0")/e2e_lib.sh"

cp -a "$example/." "$work/"
mkfifo "$work/pipe"
sed -i "s|^\[genfile\]:.*|[genfile]:x<img src=$work/pipe>|" "$work/.korvelrc"
files_now() {
    (cd "$work" && find . -type f ! -name .korvelrc ! -name korvel.log -exec sha256sum {} + | sort)
}
before=$(files_now)

start_program "$korvel"
press_until 10 alt+s -- warning_box || fail "Start showed no box for a GEN file that does not exist"
close_warning_box

[ "$(files_now)" = "$before" ] || fail "a refused Start changed a file"
[ -p "$work/pipe" ] || fail "the named pipe is gone"

quit_program
echo "PASS: a refused Start with a name that looks like markup"
