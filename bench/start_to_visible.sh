#!/usr/bin/env bash
# Whole-process start-to-visible time of the launcher on the example skin
# against an empty frameless Qt window, measured the same way side by side
# under a private Xvfb: from the start of the process until xdotool sees a
# visible window of it. Usage: bench/start_to_visible.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-20}
. tests/e2e/lib.sh
start_xvfb 1280x1024
export LURVIKA_EXAMPLES="Z:$(pwd | tr / '\\')\\examples"

# time_to_visible CLASS COMMAND...: milliseconds until the window shows.
time_to_visible() {
  local class=$1; shift
  local start end pid
  start=$(date +%s%N)
  "$@" 2>"$WORK/stderr.log" &
  pid=$!
  until xdotool search --onlyvisible --class "$class" >/dev/null 2>&1; do
    if ! kill -0 "$pid" 2>/dev/null || [ $(( $(date +%s%N) - start )) -gt 20000000000 ]; then
      echo "$* did not show a window:" >&2; cat "$WORK/stderr.log" >&2
      exit 1
    fi
    sleep 0.005
  done
  end=$(date +%s%N)
  kill "$pid"; wait "$pid" 2>/dev/null || true
  echo $(((end - start) / 1000000))
}

report() { # report NAME VALUES...: median, min and max
  local name=$1; shift
  sorted=($(printf '%s\n' "$@" | sort -n))
  echo "$name: median ${sorted[$((${#sorted[@]} / 2))]} ms, min ${sorted[0]} ms, max ${sorted[-1]} ms over ${#sorted[@]} runs"
}

launcher=() empty=()
for _ in $(seq "$runs"); do
  empty+=("$(time_to_visible bench_empty_window "$build/bench/bench_empty_window")")
  launcher+=("$(time_to_visible lurvika "$build/app/lurvika" '/CONF:%LURVIKA_EXAMPLES%\lab.xml' '/BCONF:%LURVIKA_EXAMPLES%\lab.xml')")
done
report "empty frameless Qt window" "${empty[@]}"
report "lurvika on examples/lab.xml" "${launcher[@]}"
