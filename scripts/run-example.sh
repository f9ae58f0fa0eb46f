#!/usr/bin/env bash
# Installs what is missing, builds the launcher (only the launcher: not the
# tests and benchmarks) and starts it on the bundled example skin. Without a
# display it runs under Xvfb and saves a screenshot (default
# lurvika-example.png, or the file named as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j2 --target lurvika
echo "The launcher is built: $(pwd)/build/app/lurvika"

# The example names its pictures through this variable, in drive form.
export LURVIKA_EXAMPLES="Z:$(pwd | tr / '\\')\\examples"
conf='/CONF:%LURVIKA_EXAMPLES%\lab.xml'
bconf='/BCONF:%LURVIKA_EXAMPLES%\lab.xml'

# Qt wants a runtime folder of the user's own and prints a notice without one.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi

if [ -n "${DISPLAY:-}" ]; then
  ./build/app/lurvika "$conf" "$bconf"
  exit
fi

shot=$(realpath -m "${1:-lurvika-example.png}")
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  ./build/app/lurvika "$0" "$1" & pid=$!
  for _ in $(seq 100); do
    xdotool search --onlyvisible --class lurvika >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 0.5
  import -window root "$2"
  kill "$pid"' "$conf" "$bconf" "$shot"
echo "The example skin as shown: $shot"
