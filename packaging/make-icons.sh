#!/usr/bin/env bash
# Renders the launcher icon's PNG sizes from the SVG (needs rsvg-convert from librsvg2-bin). The PNGs
# are committed, so building the package does not need this; run it again after editing the SVG.
set -euo pipefail
cd "$(dirname "$0")/icons"
for s in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$s" -h "$s" org.lorvu.LorvuMail.svg -o "${s}x${s}.png"
done
