#!/usr/bin/env bash
# Runs every test in the sanitizer tree, then lists the test cases that were skipped.
#
# LeakSanitizer's thread tracer can crash at the exit leak check of a program whose tests all
# passed (gcc 12's runtime; the tests turn off the interceptor behind most of those crashes,
# tests/Support/ChildProcess.h). Each failed suite is judged from its own output in CTest's log:
# one whose tests passed and whose only fault is that crash runs once more, and the rerun decides.
# Any other failure (a failed case, a sanitizer's report, a time-out, a crash) fails the run at once.
set -uo pipefail
cd "$(dirname "$0")/../build-test" || exit 1
jobs="${1:-$(nproc)}"
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

ctest_log=Testing/Temporary/LastTest.log
tracer_crash='LeakSanitizer has encountered a fatal error'
other_faults='\[  FAILED  \]|ERROR: AddressSanitizer|runtime error:|detected memory leaks'

# Runs CTest with the given arguments; notes the cases its suites skipped and the failed suites.
run_ctest() {
    ctest --output-on-failure --no-tests=error --timeout 300 "$@" 2>&1 | tee "$work/summary.txt"
    local status=${PIPESTATUS[0]}
    [ -f "$ctest_log" ] && grep -oE '^\[  SKIPPED \] [^ ]+\.[^ ]+' "$ctest_log" | cut -c14- >>"$work/skipped.txt"
    return "$status"
}

# The failed suites of the last run, "<name> <reason>" a line, as CTest's summary lists them.
failed_suites() {
    sed -n '/^The following tests FAILED:/,$ s/^[[:space:]]*[0-9]\{1,\} - \([^ ]*\) (\(.*\))$/\1 \2/p' "$work/summary.txt"
}

# One suite's output in CTest's log of the last run.
suite_output() {
    awk -v name="$1" '/^[0-9]+\/[0-9]+ Testing: / { inside = substr($0, index($0, "Testing: ") + 9) == name }
                      inside' "$ctest_log"
}

# Why a failed suite must not run again; nothing when the tracer's crash is its only fault.
real_fault() {
    local name=$1 reason=$2 output
    [ "$reason" = Failed ] || { echo "$reason"; return; }
    output=$(suite_output "$name")
    if grep -qE "$other_faults" <<<"$output"; then
        echo "its output reports \"$(grep -oE "$other_faults" <<<"$output" | head -n 1)\""
    elif ! grep -q "$tracer_crash" <<<"$output"; then
        echo "it failed without LeakSanitizer's tracer crashing"
    elif ! grep -q '^\[  PASSED  \] ' <<<"$output"; then
        echo "its tests did not all pass"
    fi
}

run_all() {
    run_ctest -j "$jobs" && return 0
    local failed name reason why status=0
    failed=$(failed_suites)
    if [ -z "$failed" ]; then
        echo "run-tests: CTest failed before any suite did"
        return 1
    fi
    while read -r name reason; do
        why=$(real_fault "$name" "$reason")
        if [ -n "$why" ]; then
            echo "run-tests: $name failed: $why"
            status=1
        fi
    done <<<"$failed"
    [ "$status" -eq 0 ] || return 1
    echo "run-tests: running again, as their tests passed and LeakSanitizer's thread tracer crashed at their exit:"
    sed 's/ .*//; s/^/    /' <<<"$failed"
    run_ctest --rerun-failed
}

list_skipped_cases() {
    local skipped
    skipped=$(sort -u "$work/skipped.txt" 2>/dev/null)
    if [ -z "$skipped" ]; then
        echo "run-tests: no test case was skipped"
        return
    fi
    echo "run-tests: test cases skipped ($(wc -l <<<"$skipped")):"
    sed 's/^/    /' <<<"$skipped"
}

run_all
status=$?
list_skipped_cases
exit "$status"
