#!/bin/bash
# Instructions a frame of each scene at 540x960, the game against the baseline, under callgrind:
# unlike wall time they do not depend on the machine's load.
set -euo pipefail
bench=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
count() {
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no \
        --callgrind-out-file="$out/$1-$2.out" "$bench" --count "$1" 540x960 "$2" >"$out/$1-$2.frames" 2>/dev/null
}
scenes=(idle drag ripple)
# The six counts are independent: side by side they take the time of one.
for scene in "${scenes[@]}"; do
    count "$scene" game &
    count "$scene" base &
done
wait
for scene in "${scenes[@]}"; do
    g=$(awk '/^totals:/ {print $2; exit}' "$out/$scene-game.out")
    b=$(awk '/^totals:/ {print $2; exit}' "$out/$scene-base.out")
    n=$(cat "$out/$scene-game.frames")
    awk -v s="$scene" -v g="$g" -v b="$b" -v n="$n" 'BEGIN {
        printf "frame %-6s 540x960   callgrind: game %.2f M instructions a frame, baseline %.2f M, ratio %.2f\n",
               s, g / n / 1e6, b / n / 1e6, g / b }'
done
