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
scenes=(idle drag ripple scroll)
# The counts are independent: side by side, as many at a time as there are processors to run them.
jobs=$(nproc)
running=0
for scene in "${scenes[@]}"; do
    for kind in game base; do
        count "$scene" "$kind" &
        if ((++running >= jobs)); then
            wait -n || true
            ((running--))
        fi
    done
done
count scroll unculled &
wait || true
for scene in "${scenes[@]}"; do
    g=$(awk '/^totals:/ {print $2; exit}' "$out/$scene-game.out" 2>/dev/null || true)
    b=$(awk '/^totals:/ {print $2; exit}' "$out/$scene-base.out" 2>/dev/null || true)
    n=$(cat "$out/$scene-game.frames" 2>/dev/null || true)
    if [[ -z "$g" || -z "$b" || -z "$n" ]]; then
        echo "frame $scene 540x960   callgrind: a count did not finish"
        continue
    fi
    awk -v s="$scene" -v g="$g" -v b="$b" -v n="$n" 'BEGIN {
        printf "frame %-6s 540x960   callgrind: game %.2f M instructions a frame, baseline %.2f M, ratio %.2f\n",
               s, g / n / 1e6, b / n / 1e6, g / b }'
done
i=$(awk '/^totals:/ {print $2; exit}' "$out/idle-game.out" 2>/dev/null || true)
m=$(awk '/^totals:/ {print $2; exit}' "$out/scroll-game.out" 2>/dev/null || true)
u=$(awk '/^totals:/ {print $2; exit}' "$out/scroll-unculled.out" 2>/dev/null || true)
if [[ -n "$i" && -n "$m" && -n "$u" ]]; then
    awk -v i="$i" -v m="$m" -v u="$u" -v n="$(cat "$out/scroll-game.frames")" -v k="$(cat "$out/idle-game.frames")" 'BEGIN {
        printf "menu   scroll 540x960   callgrind: %.2f M instructions a frame, without culling %.2f M (culling saves %.0f %%), idle classic %.2f M, ratio %.2f\n",
               m / n / 1e6, u / n / 1e6, 100 * (1 - m / u), i / k / 1e6, (m / n) / (i / k) }'
fi
