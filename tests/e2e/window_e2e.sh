#!/usr/bin/env bash
# The window of the real launcher: centred, closed by its button with exit
# code 0, and an error box that comes before the window.
LURVIKA=$1
. "$(dirname "$0")/lib.sh"

start_xvfb 1024x768

skin() { # skin NAME BODY: a skin file, given to the launcher as both locations
  printf '<MASTER><LURVIKA>%s</LURVIKA></MASTER>' "$2" >"$WORK/$1"
  local loc; loc=$(drive_form "$WORK/$1")
  "$LURVIKA" "/CONF:$loc" "/BCONF:$loc" 2>"$WORK/$1.log" &
  LAST_PID=$!
  PIDS+=("$LAST_PID")
}

# Wider than the screen: left at 0, the height centred.
skin wide.xml '<WIDTH>1200</WIDTH><HEIGHT>500</HEIGHT><BACKGROUND><COLOR>204060</COLOR></BACKGROUND>
  <BUTTONCLOSE><LABEL>Close</LABEL><LEFT>20</LEFT><TOP>30</TOP></BUTTONCLOSE>'
check "window of the skin's size appears" wait_for 15 window_of_size 1200x500
win=$(window_of_size 1200x500)
check "wide window at 0,134" test "$(window_position "$win")" = "0,134"
# Nothing is fetched: the transfer library is never loaded.
check "a skin read from a file maps no transfer library" \
  bash -c "! grep -E 'libcurl|lurvika-net' /proc/$LAST_PID/maps"

# The close button (20,30 on the panel) ends the launcher with exit code 0.
xdotool mousemove 36 180 click 1
wait_exit "$LAST_PID" 10
check "close button exits with 0" test "$EXIT_CODE" = 0

# A malformed colour: the error box first, the window after OK.
skin broken.xml '<WIDTH>700</WIDTH><HEIGHT>500</HEIGHT><BORDER><COLOR>FF00</COLOR></BORDER>
  <BUTTONCLOSE><LABEL>Close</LABEL></BUTTONCLOSE>'
check "error box appears" wait_for 15 window_not_of_size 700x500
box=$(window_not_of_size 700x500)
check "error box is captioned with the program name" test "$(xdotool getwindowname "$box")" = lurvika
sleep 0.5
check "no window while the box is up" bash -c "! xdotool search --onlyvisible --class lurvika | grep -vx $box"
xdotool windowfocus --sync "$box" key Return
check "window appears after OK" wait_for 10 window_of_size 700x500
win=$(window_of_size 700x500)
check "centred 700x500 window" test "$(window_position "$win")" = "162,134"
xdotool mousemove 178 150 click 1
wait_exit "$LAST_PID" 10
check "closes with 0 after an error" test "$EXIT_CODE" = 0

finish
