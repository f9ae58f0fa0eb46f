#!/usr/bin/env bash
# Launch links of the real launcher, clicked with xdotool: a detached start
# that writes a marker file, a waited-for program that exits with code 3, and
# a waiting start that fails (error box, then the launcher goes on).
LURVIKA=$1
CHILD=$2
. "$(dirname "$0")/lib.sh"

start_xvfb 1024x768

link() { # link TOP STARTMODE COMMAND
  printf '<TTBXLINK2><CAPTION>Start</CAPTION><WIDTH>200</WIDTH><COMMAND>%s</COMMAND>
    <STARTMODE>%s</STARTMODE><LEFT>10</LEFT><TOP>%s</TOP></TTBXLINK2>' "$3" "$2" "$1"
}
{
  printf '<MASTER><LURVIKA><WIDTH>400</WIDTH><HEIGHT>300</HEIGHT>'
  printf '<BACKGROUND><COLOR>203040</COLOR></BACKGROUND>'
  printf '<BUTTONCLOSE><LABEL>Close</LABEL><RIGHT>0</RIGHT></BUTTONCLOSE>'
  link 10 0 "$CHILD write $WORK/first clicked %HOME%"
  link 60 1 "$CHILD exit 3"
  link 110 1 "lurvika-no-such-program"
  link 160 2 "$CHILD write $WORK/second clicked"
  printf '</LURVIKA></MASTER>'
} >"$WORK/links.xml"
loc=$(drive_form "$WORK/links.xml")
"$LURVIKA" "/CONF:$loc" "/BCONF:$loc" 2>"$WORK/lurvika.log" &
pid=$!
PIDS+=("$pid")

check "window appears" wait_for 15 window_of_size 400x300
win=$(window_of_size 400x300)
origin=$(window_position "$win")
ox=${origin%,*}
oy=${origin#*,}
click_link() { xdotool mousemove $((ox + 25)) $((oy + $1 + 10)) click 1; }

click_link 10
check "detached link writes its marker" wait_for 10 test -s "$WORK/first"
check "command reaches the program unexpanded" grep -qx '%HOME%' "$WORK/first"

click_link 60
sleep 0.5
check "launcher runs on after a program exits with 3" kill -0 "$pid"

click_link 110
check "failed waiting start shows the error box" wait_for 10 window_not_of_size 400x300
box=$(window_not_of_size 400x300)
xdotool windowfocus --sync "$box" key Return
check "error box goes with OK" wait_for 10 bash -c "! xdotool search --onlyvisible --class lurvika | grep -qx $box"

click_link 160
check "launcher stays usable after the error" wait_for 10 test -s "$WORK/second"

xdotool mousemove $((ox + 400 - 16)) $((oy + 16)) click 1
wait_exit "$pid" 10
check "closes with 0" test "$EXIT_CODE" = 0
finish
