#!/bin/sh
# fit_process.sh QUORVEL PICTURE-FOLDER WORK-FOLDER
# Processor time of whole processes side by side in one run: "quorvel fit" of each real
# picture against ImageMagick's plain Floyd-Steinberg remap to the same palette (palette.png,
# written by quorvel-bench-fit into WORK-FOLDER).
set -eu

QUORVEL=$1
PICTURES=$2
WORK=$3
mkdir -p "$WORK"
cd "$WORK"

echo "Processor time (user + system), mean of 5 runs, 384 x 240 pictures:"
for picture in "$PICTURES"/*.png; do
  name=$(basename "$picture" .png)
  cp "$picture" "$name.png"
  for dither in none diffusion; do
    hyperfine --shell=none --warmup 1 --runs 5 --style none --export-json "$name-$dither.json" \
      -n fit "$QUORVEL fit --dither $dither $name.png" \
      -n remap "convert $name.png -remap palette.png -dither FloydSteinberg $name-remap.png" \
      >/dev/null
    awk -v name="$name" -v dither="$dither" '
      /"user":/ { gsub(/[",]/, "", $2); cpu[u++] += $2 }
      /"system":/ { gsub(/[",]/, "", $2); cpu[s++] += $2 }
      END {
        printf "%-20s %-9s quorvel fit %6.0f ms (target <= 500) %s, ImageMagick remap %6.0f ms\n",
               name, dither, 1000 * cpu[0], (cpu[0] <= 0.5 ? "met" : "MISSED"), 1000 * cpu[1]
      }' "$name-$dither.json"
  done
done
