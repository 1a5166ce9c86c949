#!/bin/sh
# whole_process.sh QUORVEL PICTURE-TOOL WORK-FOLDER
# Times whole processes side by side in one run: quorvel's conversions against ImageMagick's
# "identify -format %k" (which only counts the colours) on the same file, and prints each
# ratio of mean times with its target.
set -eu

QUORVEL=$1
PICTURES=$2
WORK=$3
mkdir -p "$WORK"
"$PICTURES" "$WORK"
cd "$WORK"

# ratio NAME TARGET RUNS QUORVEL-COMMAND IDENTIFY-COMMAND
ratio() {
  hyperfine --shell=none --warmup 1 --runs "$3" --ignore-failure --style basic \
    --export-json "$1.json" -n "quorvel $1" "$4" -n "identify $1" "$5" >"$1.log"
  # The means in the order the commands were given, quorvel's then identify's: wall time, and
  # processor time (user + system), which waiting for the disk or for a busy machine leaves out;
# the targets hold the processor time.
  awk -v name="$1" -v target="$2" '
    /"mean":/ { gsub(/[",]/, "", $2); wall[w++] = $2 }
    /"user":/ { gsub(/[",]/, "", $2); cpu[u++] += $2 }
    /"system":/ { gsub(/[",]/, "", $2); cpu[s++] += $2 }
    END {
      r = wall[0] / wall[1]
      c = cpu[0] / cpu[1]
      printf "%-10s cpu:  quorvel %7.1f ms, identify %7.1f ms, ratio %.2f (target <= %s) %s\n",
             name, 1000 * cpu[0], 1000 * cpu[1], c, target, (c <= target ? "met" : "MISSED")
      printf "%-10s wall: quorvel %7.1f ms, identify %7.1f ms, ratio %.2f\n",
             "", 1000 * wall[0], 1000 * wall[1], r
    }' "$1.json"
}

echo "Whole process, mean times (photograph: identify takes seconds, so fewer runs):"
ratio convert 0.3 40 "$QUORVEL convert sixteen.bmp" "identify -format %k sixteen.bmp"
ratio rows 1.0 40 "$QUORVEL convert --rows rows16.bmp" "identify -format %k rows16.bmp"
ratio refusal 0.2 40 "$QUORVEL convert photo384.bmp" "identify -format %k photo384.bmp"
ratio photograph 0.2 5 "$QUORVEL convert photograph.bmp" "identify -format %k photograph.bmp"
