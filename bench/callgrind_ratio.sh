#!/bin/bash
# Instructions a frame of each scene, the game against the baseline, under callgrind: unlike wall time
# they do not depend on the machine's load. Every scene at 540x960; the ripple and the menu's scroll,
# the frames that cost the most, at 1080x2340 too.
set -euo pipefail
bench=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
count() {
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no \
        --callgrind-out-file="$out/$1-$2-$3.out" "$bench" --count "$1" "$2" "$3" >"$out/$1-$2-$3.frames" 2>/dev/null
}
runs=("idle 540x960" "drag 540x960" "ripple 540x960" "scroll 540x960" "ripple 1080x2340" "scroll 1080x2340")
# The counts are independent: side by side, as many at a time as there are processors to run them.
jobs=$(nproc)
running=0
start() {
    count "$@" &
    if ((++running >= jobs)); then
        wait -n || true
        ((running--))
    fi
}
for run in "${runs[@]}"; do
    read -r scene size <<<"$run"
    start "$scene" "$size" game
    start "$scene" "$size" base
done
start scroll 540x960 unculled
wait || true
total() { awk '/^totals:/ {print $2; exit}' "$out/$1.out" 2>/dev/null || true; }
for run in "${runs[@]}"; do
    read -r scene size <<<"$run"
    g=$(total "$scene-$size-game")
    b=$(total "$scene-$size-base")
    n=$(cat "$out/$scene-$size-game.frames" 2>/dev/null || true)
    if [[ -z "$g" || -z "$b" || -z "$n" ]]; then
        echo "frame $scene $size   callgrind: a count did not finish"
        continue
    fi
    awk -v s="$scene" -v z="$size" -v g="$g" -v b="$b" -v n="$n" 'BEGIN {
        printf "frame %-6s %-9s callgrind: game %.2f M instructions a frame, baseline %.2f M, ratio %.2f\n",
               s, z, g / n / 1e6, b / n / 1e6, g / b }'
done
i=$(total idle-540x960-game)
m=$(total scroll-540x960-game)
u=$(total scroll-540x960-unculled)
if [[ -n "$i" && -n "$m" && -n "$u" ]]; then
    awk -v i="$i" -v m="$m" -v u="$u" -v n="$(cat "$out/scroll-540x960-game.frames")" -v k="$(cat "$out/idle-540x960-game.frames")" 'BEGIN {
        printf "menu   scroll 540x960   callgrind: %.2f M instructions a frame, without culling %.2f M (culling saves %.0f %%), idle classic %.2f M, ratio %.2f\n",
               m / n / 1e6, u / n / 1e6, 100 * (1 - m / u), i / k / 1e6, (m / n) / (i / k) }'
fi
