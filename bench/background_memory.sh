#!/usr/bin/env bash
# Peak memory that a stretched 4000 x 3000 background adds to a 1600 x 1000
# window: whole lurvika-render processes that build and paint the window,
# with the background and without it, run interleaved.
#
# usage: bench/background_memory.sh [BUILD_DIR] [RUNS] [OTHER_RENDER...]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/render_runs.sh

# 8 bits per channel, as photographs and drawings are saved; 16 bits per
# channel as well, which the toolkit's PNG reader would hold whole before
# scaling (the launcher reads those row by row itself).
gradient=(-size 4000x3000 gradient:'#204080-#e0a040')
convert "${gradient[@]}" -depth 8 PNG24:"$work/background-png.png"
convert "${gradient[@]}" -depth 16 PNG48:"$work/background-png16.png"
convert "${gradient[@]}" -quality 90 "$work/background-jpg.jpg"
kinds=(png png16 jpg)
for kind in none "${kinds[@]}"; do
  image=
  [ "$kind" != none ] && image="<IMAGE><FILENAME>$(drive "$(ls "$work"/background-"$kind".*)")</FILENAME><STRETCH>1</STRETCH></IMAGE>"
  printf '<MASTER><LURVIKA><WIDTH>1600</WIDTH><HEIGHT>1000</HEIGHT><BACKGROUND><COLOR>102030</COLOR>%s</BACKGROUND></LURVIKA></MASTER>' \
    "$image" >"$work/skin-$kind.xml"
done

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
declare -A peak
for _ in $(seq "$runs"); do
  for r in "${!renders[@]}"; do
    for kind in none "${kinds[@]}"; do
      location=$(drive "$work/skin-$kind.xml")
      line=$("$probe" -- "${renders[$r]}" "/CONF:$location" "/BCONF:$location" --png "$work/out.png")
      peak[$r $kind]="${peak[$r $kind]:-} $(sed -n 's/.*peak_kb=\([0-9]*\).*/\1/p' <<<"$line")"
    done
  done
done

echo "peak memory, median of $runs runs, of a 1600 x 1000 window without and with a stretched 4000 x 3000 background"
for r in "${!renders[@]}"; do
  none=$(median ${peak[$r none]})
  row=$(printf '%-50s none %.0f MB' "${renders[$r]}" "$(awk -v v="$none" 'BEGIN { print v / 1024 }')")
  for kind in "${kinds[@]}"; do
    with=$(median ${peak[$r $kind]})
    row+=$(awk -v k="$kind" -v v="$with" -v n="$none" 'BEGIN { printf ", %s %.0f MB (%.2fx)", k, v / 1024, v / n }')
  done
  echo "$row"
done
