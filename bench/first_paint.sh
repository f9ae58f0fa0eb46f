#!/usr/bin/env bash
# First paint, CPU and peak memory of whole processes under a private Xvfb:
# an empty frameless Qt window, a frameless Qt window with one line of text
# (the toolkit's floor for a window with text) and the launcher on the example
# skin, run interleaved. First paint is the time from the start of the process
# until the X server sees the first drawing into one of its windows.
#
# usage: bench/first_paint.sh [BUILD_DIR] [RUNS] [OTHER_LURVIKA...]
# OTHER_LURVIKA: further launcher binaries (an older build, say), run in the
# same rounds so that their figures can be compared.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-20}
shift $(($# > 2 ? 2 : $#))
. tests/e2e/lib.sh
start_xvfb 1280x1024
export LURVIKA_EXAMPLES="Z:$(pwd | tr / '\\')\\examples"
probe=$build/bench/bench_process_probe
skin='%LURVIKA_EXAMPLES%\lab.xml'

names=("empty window" "text window" "lurvika")
commands=("$build/bench/bench_empty_window" "$build/bench/bench_text_window"
          "$build/app/lurvika /CONF:$skin /BCONF:$skin")
for other in "$@"; do
  names+=("$other")
  commands+=("$other /CONF:$skin /BCONF:$skin")
done

declare -A paint cpu peak
for _ in $(seq "$runs"); do
  for i in "${!commands[@]}"; do
    # shellcheck disable=SC2086 # the command's words are split on purpose
    line=$("$probe" --first-paint --timeout 60 -- ${commands[$i]})
    paint[$i]="${paint[$i]:-} $(sed -n 's/.*first_paint_ms=\([0-9.]*\).*/\1/p' <<<"$line")"
    cpu[$i]="${cpu[$i]:-} $(sed -n 's/.*cpu_ms=\([0-9.]*\).*/\1/p' <<<"$line")"
    peak[$i]="${peak[$i]:-} $(sed -n 's/.*peak_kb=\([0-9]*\).*/\1/p' <<<"$line")"
  done
done

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "medians of $runs interleaved runs; ratios against the empty window and the text window"
printf '%-40s %22s %22s %22s\n' "" "first paint (ms)" "CPU (ms)" "peak memory (MB)"
declare -A m
for i in "${!commands[@]}"; do
  m[paint $i]=$(median ${paint[$i]})
  m[cpu $i]=$(median ${cpu[$i]})
  m[peak $i]=$(median ${peak[$i]})
done
for i in "${!commands[@]}"; do
  row=$(printf '%-40s' "${names[$i]}")
  for what in paint cpu peak; do
    row+=$(awk -v v="${m[$what $i]}" -v e="${m[$what 0]}" -v t="${m[$what 1]}" -v kb="$what" 'BEGIN {
      shown = kb == "peak" ? v / 1024 : v
      printf " %8.1f %5.2fx %5.2fx", shown, v / e, v / t }')
  done
  echo "$row"
done
