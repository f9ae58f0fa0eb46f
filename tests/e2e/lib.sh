# Helpers for end-to-end tests: a private Xvfb, bounded waits, and a tally
# that ends with the plain "N passed, N failed" line.
set -u

PASSED=0
FAILED=0
WORK=$(mktemp -d)
# Qt wants a runtime folder of the user's own and says so on standard error
# when it has none; the launchers started here get a private one.
export XDG_RUNTIME_DIR=$WORK/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
XVFB_PID=
PIDS=()

cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

check() { # check NAME COMMAND...
  local name=$1; shift
  if "$@"; then PASSED=$((PASSED + 1)); echo "ok: $name"
  else FAILED=$((FAILED + 1)); echo "FAILED: $name"; fi
}

finish() {
  echo "$PASSED passed, $FAILED failed"
  [ "$FAILED" -eq 0 ]
}

# start_xvfb WIDTHxHEIGHT: a display of its own, whatever numbers are taken.
start_xvfb() {
  local fifo="$WORK/displayfd"
  mkfifo "$fifo"
  # -noreset: without it the server resets whenever its last client leaves,
  # and a launcher started in that moment cannot connect and aborts.
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$fifo" 2>"$WORK/xvfb.log" &
  XVFB_PID=$!
  local n
  read -r -t 20 n <"$fifo" || { echo "Xvfb did not start"; cat "$WORK/xvfb.log"; exit 1; }
  export DISPLAY=":$n"
}

# wait_for SECONDS COMMAND...: true once the command succeeds, false at the time-out.
wait_for() {
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.1
  done
}

# wait_exit PID SECONDS: waits until the process ends or the time-out passes,
# and sets EXIT_CODE to its exit code, or to 124 when it still runs. Only the
# shell that started a process can collect its exit code, so this must not run
# inside $(...) or a pipe: a subshell's `wait` gives 127 at once.
wait_exit() {
  EXIT_CODE=124
  if [ "$BASHPID" != "$$" ]; then
    echo "wait_exit: called in a subshell, which cannot wait for $1" >&2
    return 1
  fi
  local deadline=$((SECONDS + $2))
  while kill -0 "$1" 2>/dev/null; do
    [ $SECONDS -ge $deadline ] && return 0
    sleep 0.1
  done
  wait "$1"
  EXIT_CODE=$?
}

# window_of_size WxH: the visible launcher window of that size (the main window).
window_of_size() {
  local w
  for w in $(xdotool search --onlyvisible --class lurvika 2>/dev/null); do
    [ "$(window_size "$w")" = "$1" ] && { echo "$w"; return 0; }
  done
  return 1
}

# window_not_of_size WxH: a visible launcher window of another size (a dialog).
window_not_of_size() {
  local w
  for w in $(xdotool search --onlyvisible --class lurvika 2>/dev/null); do
    [ "$(window_size "$w")" != "$1" ] && { echo "$w"; return 0; }
  done
  return 1
}

window_position() { xdotool getwindowgeometry "$1" | sed -n 's/.*Position: \([0-9-]*,[0-9-]*\).*/\1/p'; }
window_size() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*x[0-9]*\).*/\1/p'; }

# drive_form PATH: the launcher's Z:\ form of a host path.
drive_form() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }
