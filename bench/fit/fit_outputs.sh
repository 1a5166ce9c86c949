#!/bin/sh
# fit_outputs.sh QUORVEL OUT-FOLDER PICTURE...
# Runs "quorvel fit --xex" over the pictures in every mode (each dithering, with and without
# --lines and --players, PAL and NTSC), each mode in a folder of its own under OUT-FOLDER, with
# the printed lines in OUT-FOLDER/MODE.log. Two folders written by two builds compare with
# "diff -r" (or cmp file by file): a change meant only for speed leaves them the same.
set -eu

QUORVEL=$(realpath "$1")
OUT=$2
shift 2
mkdir -p "$OUT"
OUT=$(realpath "$OUT")

for palette in pal ntsc; do
  for dither in none ordered diffusion; do
    for lines in "" --lines; do
      for players in "" --players; do
        mode="$palette-$dither${lines:+-lines}${players:+-players}"
        mkdir -p "$OUT/$mode"
        for picture in "$@"; do
          cp "$picture" "$OUT/$mode/"
        done
        (cd "$OUT/$mode" &&
          "$QUORVEL" fit --xex --palette "$palette" --dither "$dither" $lines $players \
            $(for picture in "$@"; do basename "$picture"; done) >"$OUT/$mode.log" 2>&1) || true
      done
    done
  done
done
