#!/usr/bin/env bash
# The helpers of lib.sh themselves: wait_exit must give the exit code of a
# process that is still running when the wait begins (as a launcher that closes
# a little slowly on a loaded machine), and report one that outlives the bound.
. "$(dirname "$0")/lib.sh"

bash -c 'sleep 1; exit 3' &
slow=$!
PIDS+=("$slow")
wait_exit "$slow" 60
check "exit code of a process that ends while waited for" test "$EXIT_CODE" = 3

sleep 600 &
long=$!
PIDS+=("$long")
wait_exit "$long" 1
check "124 while the process still runs" test "$EXIT_CODE" = 124

check "refuses to run in a subshell" test "$( (wait_exit "$long" 1 && echo waited) 2>/dev/null)" = ""
finish
