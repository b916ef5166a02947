#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang, ASan and UBSan in build/fuzz,
# replays their seed corpora, then runs each fuzzer for a bounded time
# (VARNEL_FUZZ_SECONDS, 60 by default). Fails on any crash or failed
# check and names the saved input; skips with a message when clang or its
# libFuzzer is missing. Arguments are ignored. The committed corpora are
# only read: a run's new inputs go to build/fuzz/work.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${VARNEL_FUZZ_SECONDS:-60}"

if ! command -v clang++ >/dev/null; then
  echo "fuzz: skipped, clang++ is not installed"
  exit 0
fi
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
cat >"$probe/probe.cpp" <<'CPP'
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
CPP
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>"$probe/log"; then
  echo "fuzz: skipped, clang++ cannot link libFuzzer:"
  cat "$probe/log"
  exit 0
fi

cmake --preset fuzz
cmake --build --preset fuzz
ctest --test-dir build/fuzz --output-on-failure --no-tests=error

export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
failed=()
for name in console reader round_trip; do
  work="build/fuzz/work/$name"
  artifacts="build/fuzz/artifacts/$name"
  rm -rf "$work" "$artifacts"
  mkdir -p "$work" "$artifacts"
  cp fuzz/corpus/"$name"/* "$work"/
  options=(-max_total_time="$seconds" -max_len=8192 -timeout=20 -rss_limit_mb=4096
           -print_final_stats=1 -artifact_prefix="$artifacts/")
  [ -f "fuzz/$name.dict" ] && options+=(-dict="fuzz/$name.dict")
  echo "== fuzz_$name for ${seconds} s"
  if ! "build/fuzz/fuzz/fuzz_$name" "${options[@]}" "$work" >"build/fuzz/fuzz_$name.log" 2>&1; then
    tail -n 40 "build/fuzz/fuzz_$name.log"
    echo "fuzz_$name failed; saved input(s):"
    ls -1 "$artifacts"
    failed+=("$name")
  else
    grep -E '^(Done|stat::number_of_executed_units)' "build/fuzz/fuzz_$name.log" || true
  fi
done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]} (replay an input with build/fuzz/fuzz/fuzz_<name> FILE;"
  echo "      add it to fuzz/corpus/<name>/ as a regression case once fixed)"
  exit 1
fi
echo "fuzz: passed"
