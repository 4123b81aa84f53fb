#!/bin/bash
# Instruction counts of N idle frames against N replayed draw lists, under callgrind: unlike wall
# time they do not depend on the machine's load.
set -euo pipefail
bench=$1
frames=${2:-60}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
count() {
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_FRAMEBUFFER_ACCELERATION=0 \
        valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/$1.out" \
        "$bench" --count "$1" "$frames" >/dev/null 2>&1
    awk '/^summary:|^totals:/ {print $2; exit}' "$out/$1.out"
}
g=$(count game)
r=$(count replay)
awk -v g="$g" -v r="$r" -v n="$frames" 'BEGIN {
    printf "frame (callgrind): game %.0f instructions a frame, replayed %.0f, ratio %.3f (target <= 1.25)\n", g/n, r/n, g/r }'
