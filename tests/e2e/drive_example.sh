#!/usr/bin/env bash
# Drives the built program by keyboard, as a user would, in a scratch copy of
# one example folder: "&Files" then "&Compile", "&Start", Escape to leave.
# Then checks what landed on disk and the exit status.
#
#   drive_example.sh KORVEL EXAMPLE_DIR
#
# Needs an X display (run it under xvfb-run) and xdotool. No window manager
# is assumed: the dialog is focused explicitly before every key press.
set -euo pipefail

korvel=$1
example=$(cd "$2" && pwd)

. "$(dirname "$0")/e2e_lib.sh"
setting() {
    sed -n "s/^\[$1\]://p" "$example/.korvelrc"
}

n_inputs=$(setting NInputs)
n_outputs=$(setting NOutputs)
n_constraints=$(setting NConstraints)
n_generations=$(setting NGenerations)
n_observations=$(setting NObservations)
step_size=$(setting StepSize)
evolution=$(setting evolution)
genfile=$(setting genfile)
starfile=$(setting starfile)
rankings=$(setting con_outputfile)
frequencies=$(setting gen_outputfile)

for name in "$genfile" "$starfile" "$rankings" "$frequencies"; do
    case $name in
        "" | /*) fail "the example's settings must name every file relatively: '$name'" ;;
    esac
done

if [ "$evolution" = 1 ]; then
    ranking_lines=$n_generations
else
    ranking_lines=$(((n_observations + step_size - 1) / step_size))
fi
frequency_lines=$((n_generations * (n_inputs + 1)))
if [ "$n_generations" -gt 1 ]; then
    frequency_lines=$((frequency_lines + n_generations))
fi

cp -a "$example/." "$work/"
rm -f "$work/$starfile" "$work/$rankings" "$work/$frequencies"
# Start must rewrite the settings file whole; this line must not survive it.
echo "[NotASetting]:dropped by Start" >>"$work/.korvelrc"

start_program "$korvel"

lines_of() {
    [ -f "$1" ] && [ "$(wc -l <"$1")" -eq "$2" ]
}
star_written() {
    lines_of "$starfile" $((n_constraints * (n_inputs + 3)))
}
run_finished() {
    lines_of "$rankings" "$ranking_lines" && lines_of "$frequencies" "$frequency_lines"
}
press_until 10 alt+f alt+c -- star_written || fail "Compile wrote no whole star file"
cmp "$starfile" "$example/$starfile" ||
    fail "the star file written by Compile differs from the committed one"

press_until 120 alt+s -- run_finished ||
    fail "Start did not write $ranking_lines ranking lines and $frequency_lines frequency lines"

cmp .korvelrc "$example/.korvelrc" ||
    fail "Start did not rewrite .korvelrc as the 18 settings of the example"

# Every rankings line: NConstraints numbers, each followed by a tab.
awk -v n="$n_constraints" -F '\t' '
    NF != n + 1 || $(n + 1) != "" { bad = 1 }
    { for (i = 1; i <= n; i++) if ($i !~ /^-?[0-9.]+(e[-+][0-9]+)?$/) bad = 1 }
    END { exit bad }' "$rankings" || fail "malformed line in $rankings"

# Token totals per input, from the GEN file's first NInputs data lines.
gen_totals=$(awk -v rows="$n_inputs" -v cols="$n_outputs" '
    /^%/ || length($0) < 2 { next }
    done < rows {
        sub(/%.*/, "")
        n = split($0, f, /[ \t,;:]+/)
        total = 0; k = 0
        for (i = 1; i <= n && k < cols; i++) {
            if (f[i] == "") continue
            k++
            if (f[i] + 0 != -1) total += f[i] + 0
        }
        printf "%d ", total
        done++
    }' "$example/$genfile")

# Every generation: its header when there are several, NInputs rows of
# NOutputs counts each followed by a tab, an empty line. A row never gains
# tokens, and this check holds the examples to keeping every one.
awk -v gens="$n_generations" -v rows="$n_inputs" -v cols="$n_outputs" \
    -v totals="$gen_totals" -F '\t' '
    BEGIN { split(totals, want, " "); per = rows + 1 + (gens > 1) }
    {
        g = int((NR - 1) / per) + 1; k = (NR - 1) % per
        if (gens > 1) {
            if (k == 0) { if ($0 != ": " g) bad = 1; next }
            k--
        }
        if (k == rows) { if ($0 != "") bad = 1; next }
        if (NF != cols + 1 || $(cols + 1) != "") bad = 1
        sum = 0
        for (i = 1; i <= cols; i++) {
            if ($i !~ /^-?[0-9]+$/) bad = 1
            if ($i + 0 >= 0) sum += $i
        }
        if (sum != want[k + 1]) bad = 1
    }
    END { exit bad }' "$frequencies" || fail "malformed generation in $frequencies"

quit_program
echo "PASS: $(basename "$example")"
