# Sourced by the end-to-end drivers: a scratch folder, the program started
# in it, and key presses sent to its dialog as a user would send them.
# Needs an X display and xdotool. No window manager is assumed: the dialog
# is focused explicitly before every key press.

work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-e2e.XXXXXX")
pid=
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [ -s "$work/korvel.log" ]; then
        echo "--- program output ---" >&2
        cat "$work/korvel.log" >&2
    fi
    exit 1
}

# wait_for SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
    local tenths=$(($1 * 10))
    shift
    local i
    for ((i = 0; i < tenths; i++)); do
        if "$@"; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

program_ended() {
    ! kill -0 "$pid" 2>/dev/null
}
dialog_window() {
    program_ended && fail "the program ended before its dialog appeared"
    dialog=$(xdotool search --onlyvisible --name '^korvel$' 2>/dev/null | head -n 1)
    [ -n "$dialog" ]
}
# start_program KORVEL: starts it in the scratch folder, waits for its dialog.
start_program() {
    cd "$work"
    "$1" >korvel.log 2>&1 &
    pid=$!
    wait_for 30 dialog_window || fail "the dialog did not appear"
}

focus_dialog() {
    xdotool windowfocus --sync "$dialog" 2>/dev/null || true
}

# press_until SECONDS KEYS -- CHECK...: focuses the dialog, presses the keys
# and waits for the check; tries three times, since a key pressed before the
# dialog has the focus is lost.
press_until() {
    local seconds=$1 attempt
    shift
    local keys=()
    while [ "$1" != "--" ]; do
        keys+=("$1")
        shift
    done
    shift
    for attempt in 1 2 3; do
        focus_dialog
        local key
        for key in "${keys[@]}"; do
            xdotool key --clearmodifiers "$key"
            sleep 0.3
        done
        if wait_for "$seconds" "$@"; then
            return 0
        fi
    done
    return 1
}

# warning_box: whether a box captioned "Warning" is up; its window in $box.
warning_box() {
    program_ended && fail "the program ended while a box was awaited"
    box=$(xdotool search --onlyvisible --name '^Warning$' 2>/dev/null | head -n 1)
    [ -n "$box" ]
}
no_warning_box() {
    ! warning_box
}

# close_warning_box: presses Return on the box until it is gone.
close_warning_box() {
    local attempt
    for attempt in 1 2 3; do
        xdotool windowfocus --sync "$box" 2>/dev/null || true
        xdotool key --clearmodifiers Return
        if wait_for 5 no_warning_box; then
            return 0
        fi
    done
    fail "Return did not close the box"
}

# quit_program: Escape ends the program, whose exit status must be 0.
quit_program() {
    press_until 10 Escape -- program_ended || fail "Escape did not end the program"
    local status=0
    wait "$pid" || status=$?
    pid=
    [ "$status" -eq 0 ] || fail "exit status $status"
}
