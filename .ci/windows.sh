#!/usr/bin/env bash
# The Windows console program: builds the 32-bit program (the one people
# use) and the 64-bit one, and runs the Linux-built end-to-end tests against
# the 64-bit program under wine64 (this machine's kernel runs no 32-bit
# code). A part whose tool cannot be installed is skipped with a message; a
# part that runs and fails makes the script fail.
#
# Usage: .ci/windows.sh [linux-build-dir]   (default build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
export CI="${CI:-true}"
linux_build="${1:-build/default}"

wine64=/usr/lib/wine/wine64  # wine's loader is not on PATH
wineserver=/usr/lib/wine/wineserver

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo -n "$@"; fi
}

apt_updated=
install() {
  [ -n "$apt_updated" ] || { as_root apt-get update -q && apt_updated=1; } || return 1
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$@"
}

missing=()
command -v i686-w64-mingw32-g++ >/dev/null || missing+=(g++-mingw-w64-i686)
command -v x86_64-w64-mingw32-g++ >/dev/null || missing+=(g++-mingw-w64-x86-64)
[ -x "$wine64" ] || missing+=(wine64)
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  # One at a time, so that one package that cannot be had skips only its part.
  for p in "${missing[@]}"; do install "$p" || echo "Could not install $p"; done
fi

# A Windows program must need no DLL beyond the system's: the runtime
# libraries are linked in.
check_imports() {
  local objdump="$1" exe="$2" dlls
  dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
  echo "$exe imports: $(echo $dlls)"
  if echo "$dlls" | grep -qiv -E '^(kernel32|msvcrt|user32|advapi32|ntdll)\.dll$'; then
    echo "FAILED: $exe needs a DLL that Windows does not bring"
    return 1
  fi
}

# GCC keeps the stack of 64-bit Windows code aligned to 16 bytes only, yet
# spills 32- and 64-byte vectors with aligned moves, which then fault at
# random: the x86 vector code of the reader must spill none.
check_vector_spills() {
  local exe="$1" spills
  spills=$(x86_64-w64-mingw32-objdump -d "$exe" |
    grep -E 'vmov(dqa|dqa32|dqa64|aps|apd)[[:space:]].*(%[yz]mm.*\(%r[sb]p\)|\(%r[sb]p\).*%[yz]mm)' || true)
  if [ -n "$spills" ]; then
    echo "FAILED: $exe moves 32- or 64-byte vectors to or from the stack with aligned moves:"
    echo "$spills" | head -20
    return 1
  fi
}

build() {
  local preset="$1"
  cmake --preset "$preset" -DVARNEL_WERROR=ON
  cmake --build --preset "$preset"
}

status=0

echo "== 32-bit Windows program (mingw-w64 i686)"
if command -v i686-w64-mingw32-g++ >/dev/null; then
  build mingw-i686
  check_imports i686-w64-mingw32-objdump build/mingw-i686/varnel.exe
else
  echo "SKIPPED: i686-w64-mingw32-g++ is not available"
fi

echo "== 64-bit Windows program (mingw-w64 x86_64)"
if ! command -v x86_64-w64-mingw32-g++ >/dev/null; then
  echo "SKIPPED: x86_64-w64-mingw32-g++ is not available, so are its end-to-end tests"
  exit 0
fi
build mingw-x86_64
check_imports x86_64-w64-mingw32-objdump build/mingw-x86_64/varnel.exe
check_vector_spills build/mingw-x86_64/varnel.exe
exe="$PWD/build/mingw-x86_64/varnel.exe"

echo "== End-to-end tests of the 64-bit Windows program under wine64"
if [ ! -x "$wine64" ]; then
  echo "SKIPPED: $wine64 is not available"
  exit 0
fi
if [ ! -f "$linux_build/CMakeCache.txt" ]; then
  cmake --preset default
  linux_build=build/default
fi
cmake --build "$linux_build" --target varnel_e2e_tests
e2e="$linux_build/tests/varnel_e2e_tests"

# A prefix of our own, made before the tests so that its creation neither
# prints into a test's standard error nor counts against a test's time.
export WINEPREFIX="$PWD/build/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no offer to install .NET or a browser
unset DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Creating the wine prefix $WINEPREFIX"
  timeout 300 "$wine64" wineboot --init >/dev/null 2>&1 || true
  # Its server writes the prefix out as it ends.
  timeout 300 "$wineserver" -w || true
fi
# One server for all the runs, ended at the end; without it each run would
# start one of its own.
if "$wineserver" -p 2>/dev/null; then
  trap '"$wineserver" -k 2>/dev/null || true' EXIT
else
  echo "Using the wine server that already serves $WINEPREFIX"
fi
# The first program started on a new server also starts wine's services,
# which keep the standard output and error they were given for as long as
# the server runs: given a test's pipes, they would hold its run open.
printf '3\n' | timeout 300 "$wine64" "$exe" >/dev/null 2>&1 || true

export VARNEL_E2E_EXE="$exe"
export VARNEL_E2E_LAUNCHER="$wine64"
export VARNEL_E2E_TIMEOUT_SCALE=3

# The cases run in parallel shards; each shard's output is shown whole.
shards=$(nproc)
[ "$shards" -le 8 ] || shards=8
logs=$(mktemp -d)
pids=()
for ((i = 0; i < shards; i++)); do
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i "$e2e" --gtest_brief=1 >"$logs/$i.log" 2>&1 &
  pids+=($!)
done
for ((i = 0; i < shards; i++)); do
  if ! wait "${pids[$i]}"; then status=1; fi
  cat "$logs/$i.log"
done
rm -rf "$logs"

if [ "$status" -ne 0 ]; then
  echo "FAILED: end-to-end tests of the Windows program"
  exit 1
fi
echo "== Windows program: all parts passed"
