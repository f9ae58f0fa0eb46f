#!/usr/bin/env bash
# The launcher on a bare X server (no window manager, as kiosk sessions run):
# it has the keyboard as soon as it shows, and Qt's own options given as
# parameters are ignored like any other unknown parameter.
LURVIKA=$1
CHILD=$2
. "$(dirname "$0")/lib.sh"

start_xvfb 1024x768

# start_skin NAME BODY [PARAMETER...]: the launcher on a skin of 400 x 300.
start_skin() {
  local name=$1 body=$2; shift 2
  printf '<MASTER><LURVIKA><WIDTH>400</WIDTH><HEIGHT>300</HEIGHT>%s</LURVIKA></MASTER>' \
    "$body" >"$WORK/$name.xml"
  local loc; loc=$(drive_form "$WORK/$name.xml")
  "$LURVIKA" "/CONF:$loc" "$@" 2>"$WORK/$name.log" &
  LAST_PID=$!
  PIDS+=("$LAST_PID")
}
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# The keyboard at once: Alt+letter, Tab and Enter, and the tooltip, without a click.
start_skin keys "<BUTTONCLOSE><HINT>Quit</HINT></BUTTONCLOSE>
  <TTBXLINK2><CAPTION>&amp;Go</CAPTION><WIDTH>200</WIDTH><TOP>100</TOP>
    <COMMAND>$CHILD write $WORK/alt pressed</COMMAND></TTBXLINK2>
  <TTBXLINK2><CAPTION>Enter</CAPTION><WIDTH>200</WIDTH><TOP>150</TOP>
    <COMMAND>$CHILD write $WORK/enter pressed</COMMAND></TTBXLINK2>"
check "window appears" wait_for 15 window_of_size 400x300
win=$(window_of_size 400x300)
check "window is centred" test "$(window_position "$win")" = "312,234"
check "window has the keyboard focus" wait_for 10 has_focus "$win"
xdotool key alt+g
check "Alt+letter starts its link without a click" wait_for 10 test -s "$WORK/alt"
xdotool key Tab Return
check "Tab and Enter start the second link" wait_for 10 test -s "$WORK/enter"
xdotool mousemove $((312 + 10)) $((234 + 10))
check "the close button's tooltip shows" wait_for 10 window_not_of_size 400x300
xdotool mousemove $((312 + 5)) $((234 + 5)) click 1
wait_exit "$LAST_PID" 10
check "closes with 0" test "$EXIT_CODE" = 0

# Qt's options as parameters: neither aborted nor obeyed; the skin decides.
for option in "-platform nosuch" "-display :999" "-geometry 300x200+0+0" \
  "-qwindowgeometry 300x200+0+0" "-reverse" "-style nosuch"; do
  # shellcheck disable=SC2086 # the option is two words on purpose
  start_skin options "<BUTTONCLOSE><LABEL>X</LABEL></BUTTONCLOSE>" $option
  check "$option: window of the skin's size appears" wait_for 15 window_of_size 400x300
  win=$(window_of_size 400x300)
  check "$option: centred" test "$(window_position "$win")" = "312,234"
  xdotool mousemove $((312 + 5)) $((234 + 5)) click 1
  wait_exit "$LAST_PID" 10
  check "$option: closes with 0" test "$EXIT_CODE" = 0
done

# Qt's environment variables still apply: an unknown windowing system stops it.
printf '<MASTER><LURVIKA/></MASTER>' >"$WORK/env.xml"
QT_QPA_PLATFORM=nosuch "$LURVIKA" "/CONF:$(drive_form "$WORK/env.xml")" 2>"$WORK/env.log" &
pid=$!
PIDS+=("$pid")
wait_exit "$pid" 20
check "QT_QPA_PLATFORM is obeyed" test "$EXIT_CODE" != 0 -a "$EXIT_CODE" != 124
check "QT_QPA_PLATFORM's value is named" grep -q nosuch "$WORK/env.log"

finish
