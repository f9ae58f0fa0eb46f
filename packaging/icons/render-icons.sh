#!/usr/bin/env bash
# Makes the icon's PNG sizes from lurvika.svg. Run after changing the SVG and
# commit the results; rsvg-convert (librsvg2-bin) gives the same bytes for the
# same SVG, so a second run changes nothing.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" --format png lurvika.svg >"lurvika-$size.png"
done
