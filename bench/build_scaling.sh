#!/usr/bin/env bash
# CPU and peak memory of the whole window build for skins of N items (a third
# each labels, launch links and pictures), measured as whole lurvika-render
# processes. Two kinds of skin: "bare", whose items name no picture (a picture
# item then names a file that is not there and is skipped), and "png", whose
# every label, link and picture item names the same small PNG.
#
# usage: bench/build_scaling.sh [BUILD_DIR] [RUNS] [OTHER_RENDER...]
# OTHER_RENDER: further lurvika-render binaries (an older build, say), run
# interleaved with BUILD_DIR's so that their figures can be compared.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/render_runs.sh
sizes=(${LURVIKA_BENCH_SIZES:-500 5000 10000})

cp examples/logo.png "$work/item.png"
picture=$(drive "$work/item.png")
missing=$(drive "$work/missing.png")

# skin N KIND > file
# (The locations reach awk through the environment: -v would take the
# backslashes of a drive path for escapes.)
skin() {
  PICTURE=$picture MISSING=$missing awk -v n="$1" -v kind="$2" 'BEGIN {
    picture = ENVIRON["PICTURE"]
    missing = ENVIRON["MISSING"]
    printf "<MASTER><LURVIKA><WIDTH>1200</WIDTH><HEIGHT>900</HEIGHT>"
    printf "<BACKGROUND><COLOR>102030</COLOR></BACKGROUND>"
    font = "<FONT><COLOR>FFFFFF</COLOR><SIZE>12</SIZE><NAME>DejaVu Sans</NAME><STYLE>0</STYLE></FONT>"
    image = kind == "png" ? "<IMAGE>" picture "</IMAGE>" : ""
    for (i = 0; i < n; i++) {
      place = "<LEFT>" (i * 7 % 1100) "</LEFT><TOP>" (i * 13 % 800) "</TOP>"
      if (i % 3 == 0)
        printf "<TJVLABEL>%s<CAPTION>Label %d</CAPTION>%s<SHADOW><SIZE>1</SIZE><POSITION>2</POSITION></SHADOW>%s</TJVLABEL>", image, i, font, place
      else if (i % 3 == 1)
        printf "<TTBXLINK2>%s<CAPTION>Link %d</CAPTION><WIDTH>150</WIDTH>%s<COMMAND>true</COMMAND>%s</TTBXLINK2>", image, i, font, place
      else
        printf "<TIMAGE><FILENAME>%s</FILENAME>%s</TIMAGE>", kind == "png" ? picture : missing, place
    }
    printf "</LURVIKA></MASTER>\n"
  }'
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A cpu peak
for kind in bare png; do
  for n in "${sizes[@]}"; do
    skin "$n" "$kind" >"$work/skin-$kind-$n.xml"
  done
done
for kind in bare png; do
  for n in "${sizes[@]}"; do
    location=$(drive "$work/skin-$kind-$n.xml")
    for _ in $(seq "$runs"); do
      for r in "${!renders[@]}"; do
        line=$("$probe" --timeout 600 -- "${renders[$r]}" "/CONF:$location" "/BCONF:$location" --screen 1920x1080)
        key="$r $kind $n"
        cpu[$key]="${cpu[$key]:-} $(sed -n 's/.*cpu_ms=\([0-9.]*\).*/\1/p' <<<"$line")"
        peak[$key]="${peak[$key]:-} $(sed -n 's/.*peak_kb=\([0-9]*\).*/\1/p' <<<"$line")"
      done
    done
  done
done

echo "median of $runs runs; CPU in seconds, peak memory in MB"
for r in "${!renders[@]}"; do
  echo "${renders[$r]}"
  for kind in bare png; do
    row="  $kind:" prev=
    for n in "${sizes[@]}"; do
      c=$(median ${cpu[$r $kind $n]})
      m=$(median ${peak[$r $kind $n]})
      row+=$(awk -v n="$n" -v c="$c" -v m="$m" -v p="$prev" 'BEGIN {
        printf "  N=%d %.2f s %.0f MB", n, c / 1000, m / 1024
        if (p != "") printf " (%.1fx)", c / p }')
      prev=$c
    done
    echo "$row"
  done
done
