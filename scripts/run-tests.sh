#!/usr/bin/env bash
# Runs every test in the sanitizer tree. LeakSanitizer's thread tracer could crash at the exit leak
# check of a test that passed (gcc 12's runtime; the tests now turn off the interceptor behind most
# of those crashes, tests/Support/ChildProcess.h); when that crash is the only cause of every
# failure, those tests run once more and decide the result. Any other failure fails the run at once.
set -uo pipefail
cd "$(dirname "$0")/../build-test"
jobs="${1:-$(nproc)}"
log=$(mktemp)
trap 'rm -f "$log"' EXIT

ctest --output-on-failure -j "$jobs" --timeout 300 2>&1 | tee "$log"
[ "${PIPESTATUS[0]}" -eq 0 ] && exit 0

failed=$(sed -n '/^The following tests FAILED:/,$p' "$log" | grep -cE '^\s+[0-9]+ - ')
tracer=$(grep -c 'LeakSanitizer has encountered a fatal error' "$log")
if [ "$failed" -eq 0 ] || [ "$failed" -ne "$tracer" ]; then
    exit 1
fi
echo "Only LeakSanitizer's tracer failed ($failed tests): running those again."
ctest --output-on-failure --rerun-failed --timeout 300
