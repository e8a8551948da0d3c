#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What a conversion by TRELVAN.EXE costs on a 386: DOSBox at a fixed 3000
# cycles emulates one at a steady rate, so a session's wall time follows the
# emulated work. Sessions that convert a sample 123.SET alternate with
# sessions that only show `TRELVAN /?` in the same folder; the median of the
# pairs' differences is what the conversion adds.
#
#   bench/dos_bench.sh BUILD-DOS SAMPLE [PAIRS]
set -euo pipefail
build=$1 sample=$2 pairs=${3:-21}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/c"
cp "$build/TRELVAN.EXE" "$work/c/"
sed 's/^cycles=.*/cycles=fixed 3000/' "$source_dir/tests/dos/dosbox.conf" >"$work/dosbox.conf"
printf '\r2' >"$work/c/KEYS.TXT"
printf 'TRELVAN.EXE /? >NUL\r\n' >"$work/c/HELP.BAT"
printf 'TRELVAN.EXE <KEYS.TXT >NUL\r\n' >"$work/c/CONVERT.BAT"

# One session's wall time in microseconds.
session() {
  cp "$sample" "$work/c/123.SET"
  local start end
  start=$(date +%s%N)
  (cd "$work" && HOME=$work SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 \
    dosbox -conf dosbox.conf -c "mount c \"$work/c\"" -c c: -c "call $1" -c exit >/dev/null 2>&1)
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

differences=() helps=() converts=()
for ((i = 0; i < pairs; i++)); do
  h=$(session HELP.BAT)
  c=$(session CONVERT.BAT)
  cmp -s "$sample" "$work/c/123.SET" && { echo "dos_bench: 123.SET was not converted" >&2; exit 1; }
  helps+=("$h") converts+=("$c") differences+=($((c - h)))
done
m_help=$(printf '%s\n' "${helps[@]}" | median)
m_convert=$(printf '%s\n' "${converts[@]}" | median)
m_diff=$(printf '%s\n' "${differences[@]}" | median)
printf 'DOSBox, cycles=fixed 3000, %d pairs of sessions (medians)\n' "$pairs"
printf '  TRELVAN /?           %8.3f s\n' "$(awk "BEGIN {print $m_help / 1e6}")"
printf '  conversion           %8.3f s\n' "$(awk "BEGIN {print $m_convert / 1e6}")"
printf '  conversion adds      %8.3f s\n' "$(awk "BEGIN {print $m_diff / 1e6}")"
