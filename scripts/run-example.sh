#!/usr/bin/env bash
# Installs what is missing, builds, and starts the launcher on the bundled
# example skin. Without a display it runs under Xvfb and saves a screenshot
# (default lurvika-example.png, or the file named as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j2

# The example names its pictures through this variable, in drive form.
export LURVIKA_EXAMPLES="Z:$(pwd | tr / '\\')\\examples"
conf='/CONF:%LURVIKA_EXAMPLES%\lab.xml'
bconf='/BCONF:%LURVIKA_EXAMPLES%\lab.xml'

if [ -n "${DISPLAY:-}" ]; then
  exec ./build/app/lurvika "$conf" "$bconf"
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
