#!/usr/bin/env bash
# Times the two conversions of the built program against copying the same
# bytes, on fresh data: mode 1 against `cat` writing the identical Varnel
# text, mode 2 against `dd bs=1M` reading it and against `basenc -d
# --base2lsbf` decoding the same bits, and a file of nothing but junk lines
# against `dd` reading it. The commands run interleaved, round after round,
# each target removed before its run; the medians and their ratios are
# printed, then the peak memory of each mode from /usr/bin/time, for the
# random source, and of mode 2 for one 256 MiB line without a line end. Every output is
# checked first; a wrong one stops the script. No time is asserted.
#
# Usage: bench/run.sh            after the README's build (build/default)
# Environment: VARNEL_EXE (the program), ROUNDS (default 7), SOURCE_MIB
# (default 32), BENCH_DIR (where the data goes; default $TMPDIR or /tmp:
# about 4 GiB free are needed).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
exe=${VARNEL_EXE:-$root/build/default/varnel}
rounds=${ROUNDS:-7}
source_mib=${SOURCE_MIB:-32}

[ -x "$exe" ] || { echo "no program at $exe: build it first (see README)" >&2; exit 1; }
for tool in basenc dd cat cmp; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 1; }
done
have_python=$(command -v python3 || true)
have_hyperfine=$(command -v hyperfine || true)
gnu_time=/usr/bin/time
[ -x "$gnu_time" ] || gnu_time=

work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/varnel-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The program makes its own folder the working directory: a copy of it
# beside the data reads and writes there.
cp "$exe" "$work/varnel"
cd "$work"

say() { printf '%s\n' "$*" >&2; }

# --- the data ---------------------------------------------------------------
say "generating $source_mib MiB of random source and its texts in $work"
head -c $((source_mib << 20)) /dev/urandom > src.bin
basenc --base2lsbf -w0 src.bin > bits.txt

# The Varnel text computed here from the format's rule, not by the program.
if [ -n "$have_python" ]; then
  python3 - src.bin ref.txt <<'EOF'
import sys
table = [b"".join(b"00\r\n" if (v >> i) & 1 else b"0\r\n" for i in range(8)) for v in range(256)]
data = open(sys.argv[1], "rb").read()
with open(sys.argv[2], "wb") as out:
    for i in range(0, len(data), 1 << 20):
        out.write(b"".join(map(table.__getitem__, data[i:i + (1 << 20)])))
EOF
else
  say "no python3: the Varnel text is the program's own, checked by the round trip only"
  printf '1\nsrc.bin\nref.txt\n\n' | ./varnel > /dev/null
fi

# 256 MiB of lines that are no bit lines: empty, "000", "1", blanks and
# tabs around digits, CRs and zero bytes, long lines.
junk_block() {
  awk 'BEGIN {
    srand(7)
    n = split("\r\n|000\r\n|1\r\n| 0\r\n|0 \r\n|\t0\n|\n|01\r\n|0\r0\r0\r\n|\r\r\n", l, "|")
    while (size < 1048576) {
      if (rand() < 0.05) { s = sprintf("%" int(1 + rand() * 2000) "s\n", "x") } else { s = l[int(rand() * n) + 1] }
      printf "%s", s; size += length(s)
    }
  }'
}
junk_block > junk1.txt
for _ in $(seq 256); do cat junk1.txt; done > junk.txt
rm junk1.txt
# One 256 MiB line with no line end.
head -c $((256 << 20)) /dev/zero | tr '\0' '0' > longline.txt

# --- the checks ---------------------------------------------------------------
run_varnel() { printf '%s\n%s\n%s\n\n' "$1" "$2" "$3" | ./varnel > /dev/null; }

say "checking every conversion"
run_varnel 1 src.bin enc.txt
cmp enc.txt ref.txt || { say "mode 1 wrote a wrong Varnel text"; exit 1; }
run_varnel 2 ref.txt dec.bin
cmp dec.bin src.bin || { say "mode 2 gave wrong bytes"; exit 1; }
basenc -d --base2lsbf bits.txt > b2.bin
cmp b2.bin src.bin || { say "basenc gave wrong bytes"; exit 1; }
run_varnel 2 junk.txt junk.bin
[ ! -s junk.bin ] || { say "junk lines gave bytes"; exit 1; }
run_varnel 2 longline.txt long.bin
[ ! -s long.bin ] || { say "a line of 0s gave bytes"; exit 1; }
cat ref.txt > cat.txt
cmp cat.txt ref.txt
rm -f enc.txt dec.bin b2.bin junk.bin long.bin cat.txt

# --- the timings --------------------------------------------------------------
names=(cat_write encode dd_read decode basenc_encode basenc_decode dd_junk decode_junk)
declare -A label cmd prep times
label[cat_write]="cat writing the Varnel text to a file"
label[encode]="varnel mode 1 (source to Varnel text)"
label[dd_read]="dd bs=1M reading the Varnel text"
label[decode]="varnel mode 2 (Varnel text to bytes)"
label[basenc_encode]="basenc --base2lsbf encode (bits, no line ends)"
label[basenc_decode]="basenc -d --base2lsbf decode"
label[dd_junk]="dd bs=1M reading 256 MiB of junk lines"
label[decode_junk]="varnel mode 2 on the junk lines"
cmd[cat_write]="cat ref.txt > cat.txt"
cmd[encode]="printf '1\nsrc.bin\nenc.txt\n\n' | ./varnel > /dev/null"
cmd[dd_read]="dd if=ref.txt of=/dev/null bs=1M 2> /dev/null"
cmd[decode]="printf '2\nref.txt\ndec.bin\n\n' | ./varnel > /dev/null"
cmd[basenc_encode]="basenc --base2lsbf -w0 src.bin > b2.txt"
cmd[basenc_decode]="basenc -d --base2lsbf bits.txt > b2.bin"
cmd[dd_junk]="dd if=junk.txt of=/dev/null bs=1M 2> /dev/null"
cmd[decode_junk]="printf '2\njunk.txt\njunk.bin\n\n' | ./varnel > /dev/null"
prep[cat_write]="rm -f cat.txt"
prep[encode]="rm -f enc.txt"
prep[decode]="rm -f dec.bin"
prep[basenc_encode]="rm -f b2.txt"
prep[basenc_decode]="rm -f b2.bin"
prep[decode_junk]="rm -f junk.bin"

# One timed run in seconds: by hyperfine when installed (its shell's own
# start-up taken off), else by the clock around the command.
time_once() {
  local c=$1 p=$2
  if [ -n "$have_hyperfine" ]; then
    hyperfine --runs 1 --style none --prepare "${p:-true}" --export-json t.json -- "$c" > /dev/null 2>&1
    sed -n 's/.*"mean": *\([0-9.eE+-]*\).*/\1/p' t.json | head -n 1
  else
    sh -c "${p:-true}"
    local t0 t1
    t0=$(date +%s%N)
    sh -c "$c"
    t1=$(date +%s%N)
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f\n", (b - a) / 1e9 }'
  fi
}

say "timing $rounds interleaved rounds$([ -n "$have_hyperfine" ] && echo ' (hyperfine)' || echo ' (own clock)')"
for ((r = 0; r < rounds; r++)); do
  # Each round starts at another command, so that none always follows the same one.
  for ((i = 0; i < ${#names[@]}; i++)); do
    n=${names[$(((i + r) % ${#names[@]}))]}
    times[$n]+="$(time_once "${cmd[$n]}" "${prep[$n]:-}") "
  done
  say "  round $((r + 1)) done"
done

median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
declare -A med
for n in "${names[@]}"; do med[$n]=$(printf '%s' "${times[$n]}" | median); done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

peak_kib() {
  if [ -n "$gnu_time" ]; then
    "$gnu_time" -f '%M' -o mem.txt sh -c "$1" > /dev/null
    awk '{ printf "%.1f MiB", $1 / 1024 }' mem.txt
  else
    echo "n/a (no /usr/bin/time)"
  fi
}
say "measuring peak memory"
mem_encode=$(peak_kib "rm -f enc.txt; printf '1\nsrc.bin\nenc.txt\n\n' | ./varnel")
mem_decode=$(peak_kib "rm -f dec.bin; printf '2\nref.txt\ndec.bin\n\n' | ./varnel")
mem_long_decode=$(peak_kib "rm -f long.bin; printf '2\nlongline.txt\nlong.bin\n\n' | ./varnel")

# --- the report ---------------------------------------------------------------
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo 2> /dev/null || echo unknown)
flags=$(grep -m1 -o -w -E 'avx2|bmi2|avx512bw' /proc/cpuinfo 2> /dev/null | sort -u | tr '\n' ' ' || true)
echo
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $cpu, $(nproc) cores ($flags), $(free -g 2> /dev/null | awk '/^Mem/ { print $2 " GiB" }'),"
echo "$(uname -sr), data on $(df -T . | awk 'NR == 2 { print $2 }'); $source_mib MiB random source, $(stat -c %s ref.txt) bytes of Varnel text; $rounds rounds"
echo
printf '| %-50s | %9s |\n' "command" "median s"
printf '|%s|%s|\n' "$(printf '%.0s-' {1..52})" "$(printf '%.0s-' {1..11})"
for n in "${names[@]}"; do printf '| %-50s | %9.3f |\n' "${label[$n]}" "${med[$n]}"; done
echo
echo "encode / cat writing the same bytes:   $(ratio "${med[encode]}" "${med[cat_write]}")  (goal at most 1.2, aim 1.0)"
echo "decode / dd reading them:              $(ratio "${med[decode]}" "${med[dd_read]}")  (goal at most 2.5, aim 2.0)"
echo "decode / basenc -d on the same bits:   $(ratio "${med[decode]}" "${med[basenc_decode]}")  (goal at most 0.5)"
echo "junk decode / dd reading the junk:     $(ratio "${med[decode_junk]}" "${med[dd_junk]}")  (goal at most 50)"
echo "peak memory: mode 1 $mem_encode, mode 2 $mem_decode; mode 2 on one 256 MiB line $mem_long_decode (goal under 8 MiB)"
