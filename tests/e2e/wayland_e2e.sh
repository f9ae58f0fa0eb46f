#!/usr/bin/env bash
# The launcher on a Wayland session, under weston's headless backend: through
# XWayland (an X display beside the Wayland one) it places itself like on
# X11; on Wayland alone a full-screen skin asks for real full screen. What the
# launcher asks of the compositor is read from libwayland's protocol trace.
LURVIKA=$1
CHILD=$2
. "$(dirname "$0")/lib.sh"

command -v weston >/dev/null || { echo "weston is missing (scripts/install-deps.sh)"; exit 1; }
export WAYLAND_DISPLAY=lurvika-e2e
weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --width=1600 --height=1000 \
  --idle-time=0 --no-config >"$WORK/weston.log" 2>&1 &
PIDS+=("$!")
wait_for 20 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || { cat "$WORK/weston.log"; exit 1; }

# start_skin NAME BODY: the launcher on a skin, its protocol trace in NAME.log.
start_skin() {
  printf '<MASTER><LURVIKA>%s</LURVIKA></MASTER>' "$2" >"$WORK/$1.xml"
  WAYLAND_DEBUG=client "$LURVIKA" "/CONF:$(drive_form "$WORK/$1.xml")" 2>"$WORK/$1.log" &
  LAST_PID=$!
  PIDS+=("$LAST_PID")
}
stop() { kill "$LAST_PID" 2>/dev/null; wait "$LAST_PID" 2>/dev/null; }
# The compositor's size for the launcher's top-level window, as WIDTH, HEIGHT.
configured() { grep -q "xdg_toplevel@[0-9]*\.configure($2, array" "$WORK/$1.log"; }

# Wayland alone (no X display): a full-screen skin asks for full screen and
# is given the whole output.
unset DISPLAY
start_skin full '<FULLSCREEN>1</FULLSCREEN><BACKGROUND><COLOR>203040</COLOR></BACKGROUND>'
check "full screen is requested" wait_for 20 grep -q 'xdg_toplevel@[0-9]*\.set_fullscreen' "$WORK/full.log"
check "the whole output is given" wait_for 20 configured full "1600, 1000"
stop

# A sized window is not made full screen; the compositor places it.
start_skin sized '<WIDTH>480</WIDTH><HEIGHT>320</HEIGHT>'
check "sized window is made" wait_for 20 grep -q 'xdg_surface@[0-9]*\.get_toplevel' "$WORK/sized.log"
check "sized window asks no full screen" bash -c "! grep -q set_fullscreen '$WORK/sized.log'"
stop

# XWayland present (an X display, here Xvfb): the launcher runs through it,
# centred as on X11, and what it starts does not inherit that choice.
start_xvfb 1024x768
export XDG_SESSION_TYPE=wayland
start_skin xwayland "<WIDTH>480</WIDTH><HEIGHT>320</HEIGHT>
  <TTBXLINK2><CAPTION>&amp;Env</CAPTION><WIDTH>100</WIDTH>
    <COMMAND>sh -c \"echo \${QT_QPA_PLATFORM-unset} &gt;$WORK/env\"</COMMAND></TTBXLINK2>"
check "window shows on the X display" wait_for 20 window_of_size 480x320
win=$(window_of_size 480x320)
check "centred there" test "$(window_position "$win")" = "272,224"
check "nothing of it goes to the Wayland display" bash -c "! grep -q get_toplevel '$WORK/xwayland.log'"
xdotool key alt+e
check "a started program does not inherit the choice" wait_for 10 grep -qx unset "$WORK/env"
stop

# The administrator's choice stands: QT_QPA_PLATFORM=wayland goes to Wayland.
QT_QPA_PLATFORM=wayland start_skin chosen '<WIDTH>480</WIDTH><HEIGHT>320</HEIGHT>'
check "the chosen Wayland display gets the window" wait_for 20 grep -q 'xdg_surface@[0-9]*\.get_toplevel' "$WORK/chosen.log"
check "the X display gets none" bash -c "! xdotool search --onlyvisible --class lurvika"
stop

finish
