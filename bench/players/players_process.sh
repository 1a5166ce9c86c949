#!/bin/sh
# Processor time of `quorvel convert --players` and `quorvel convert --players --rows` against
# `quorvel convert --rows` on the same pictures (the real pictures reduced to 8, 16 and 31
# colours, as quorvel-bench-players -o writes them), each converted RUNS times in a row.
#
#   players_process.sh QUORVEL FOLDER [RUNS]
set -eu
QUORVEL=$1
FOLDER=$2
RUNS=${3:-20}
seconds() { # options picture: user + system seconds of RUNS conversions
  /usr/bin/time -f "%U %S" sh -c "i=0; while [ \$i -lt $RUNS ]; do \"$QUORVEL\" convert $1 \"$2\" >/dev/null 2>&1 || true; i=\$((i + 1)); done" 2>&1 |
    awk '{ print $1 + $2 }'
}
ratio() { awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }
printf '%-26s %9s %12s %7s %20s %7s\n' picture "--rows s" "--players s" ratio "--players --rows s" ratio
for Picture in "$FOLDER"/*.bmp; do
  Rows=$(seconds --rows "$Picture")
  Players=$(seconds --players "$Picture")
  Both=$(seconds "--players --rows" "$Picture")
  printf '%-26s %9s %12s %7s %20s %7s\n' "$(basename "$Picture")" "$Rows" "$Players" \
    "$(ratio "$Players" "$Rows")" "$Both" "$(ratio "$Both" "$Rows")"
done
