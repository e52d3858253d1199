# Sourced by test-sanitizers.sh and fuzz-smoke.sh: the sanitizer options both
# runs share. Every report is fatal; the only suppressions are the toolkit's
# own, in tests/sanitizers/*.supp.
korvel_sanitizer_env() {
    local root=$1
    export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export LSAN_OPTIONS="print_suppressions=0"
    if [ -f "$root/tests/sanitizers/lsan.supp" ]; then
        LSAN_OPTIONS="$LSAN_OPTIONS:suppressions=$root/tests/sanitizers/lsan.supp"
    fi
    if [ -f "$root/tests/sanitizers/ubsan.supp" ]; then
        UBSAN_OPTIONS="$UBSAN_OPTIONS:suppressions=$root/tests/sanitizers/ubsan.supp"
    fi
}
