#!/usr/bin/env bash
# Runs the end-to-end tests with every run of the program under valgrind's
# memcheck, and fails when memcheck reports an error or a leak.
# Usage: tests/valgrind.sh BUILD_DIR   (an existing, non-sanitizer build;
# nothing is built here). Extra arguments go to the test program.
set -euo pipefail

build="${1:?usage: tests/valgrind.sh BUILD_DIR [gtest arguments]}"
shift

if ! command -v valgrind >/dev/null; then
  echo "valgrind not found: skipping the memcheck run"
  exit 0
fi
if grep -qs '^VARNEL_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "$build is a sanitizer build, which valgrind cannot run: skipping"
  exit 0
fi
tests="$build/tests/varnel_e2e_tests"
if [ ! -x "$tests" ]; then
  echo "$tests not found: build $build first" >&2
  exit 1
fi

logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
log="$logs/memcheck.log"
# Memcheck writes to a pipe, not to standard error, which the tests compare
# byte for byte, nor to a file, which a test's file size limit would cut.
exec 9> >(cat >"$log")
cat_pid=$!

export VARNEL_E2E_LAUNCHER
VARNEL_E2E_LAUNCHER="$(command -v valgrind)"
export VARNEL_E2E_LAUNCHER_ARGS="--tool=memcheck --error-exitcode=99 --leak-check=full --log-fd=9"
export VARNEL_E2E_TIMEOUT_SCALE="${VARNEL_E2E_TIMEOUT_SCALE:-20}"

status=0
"$tests" "$@" || status=$?
exec 9>&-
wait "$cat_pid" 2>/dev/null || true

runs=$(grep -c 'ERROR SUMMARY:' "$log" || true)
bad=$(grep -c 'ERROR SUMMARY: [1-9]' "$log" || true)
echo "memcheck: $runs runs of the program, $bad with errors"
if [ "$bad" -gt 0 ]; then
  cat "$log" >&2
  exit 1
fi
if [ "$runs" -eq 0 ]; then
  echo "memcheck reported nothing: the program did not run under valgrind" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "the end-to-end tests failed under valgrind (status $status)" >&2
  exit "$status"
fi
echo "memcheck: no errors"
