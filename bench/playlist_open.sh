#!/usr/bin/env bash
# Opening a batch of 200 movie files (copies of the test clips, a sound-only file among them):
# - the player's probe per file and its playlist batch, in process (bench_playlist_open);
# - the floor: libavformat's avformat_open_input + avformat_find_stream_info on the same files
#   in one process (bench_avformat_open, best of 3);
# - what a player pays: mpv --frames=0 given the 200 files (one process opening each file in
#   turn, no picture, no sound; whole process, best of 3), per file;
# - the time to the first frame of the first movie: `cinelle FOLDER` on a private Xvfb (to the
#   first-frame trace line, or the picture on the screen without it; the window's fade-in not
#   counted) against mpv --vo=x11 given the folder (to its picture on the screen), best of 3.
# Targets: the player's probe per file at most mpv's cost per file; the first frame at most
# 1.2 x mpv's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD:-"$here/../build"}
. "$here/common.bash"
bin="$BUILD/bench/bench_playlist_open"
floor="$BUILD/bench/bench_avformat_open"
launch="$BUILD/bench/bench_launch"
player="$BUILD/cinelle"
media="$here/../tests/data/media"
for b in "$bin" "$floor" "$launch" "$player"; do
    [ -x "$b" ] || { echo "missing $b (build first)"; exit 1; }
done
bash "$here/../tools/make-test-media.sh" "$media" >/dev/null

tmp=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$tmp"' EXIT
dir="$tmp/batch"
mkdir -p "$dir"
clips=(clip25.mp4 clip30.mkv blue.mp4 longgop.mp4 tone.m4a)
for i in $(seq 1 200); do
    c=${clips[$(( (i - 1) % ${#clips[@]} ))]}
    cp "$media/$c" "$dir/movie $i.${c##*.}"
done
count=$(find "$dir" -type f | wc -l)

# The player, in process.
csv=$("$bin" "$dir" --benchmark_format=csv --benchmark_min_time=0.5 2>/dev/null)
echo "$csv" | awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
    { gsub(/"/, "", $1); rate = $col["items_per_second"];
      printf "%-34s %10.1f us per file   (%.1f ms per batch)\n", "cinelle " $1, 1e6 / rate, $col["real_time"] }'
per_file=$(echo "$csv" | awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
    { gsub(/"/, "", $1) } $1 == "BM_ProbeBatch" { printf "%.1f", 1e6 / $col["items_per_second"] }')

# The floor and mpv.
av=$("$floor" "$dir" 3)
mpv_batch=
for _ in 1 2 3; do
    out=$("$launch" --timeout 120 -- mpv --no-config --vo=null --ao=null --frames=0 "$dir"/*)
    mpv_batch=$(smaller "$(field "$out" wall)" "$mpv_batch")
done
mpv_file=$(awk -v s="$mpv_batch" -v n="$count" 'BEGIN { printf "%.1f", s * 1e6 / n }')
printf '%-34s %10s us per file\n' "libavformat open + stream info" "$(field "$av" us_per_file)" \
    "mpv --frames=0, $count files" "$mpv_file"

# The first frame of the first movie.
start_xvfb playlist_open
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$tmp/asound.conf"
export QT_QPA_PLATFORM=xcb ALSA_CONFIG_PATH="$tmp/asound.conf"
export XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -p "$XDG_CONFIG_HOME" && mkdir -m 700 -p "$XDG_RUNTIME_DIR"
player_settings CNOverlayStyles '<dict><key>Fullscreen</key><dict><key>FadingInInterval</key><real>0</real></dict></dict>'
first_cinelle=
first_mpv=
seen=trace
for _ in 1 2 3; do
    out=$("$launch" --log "$tmp/cinelle.log" --marker "CNMovieView: first frame at monotonic" --screen --stop \
        --timeout 30 -- "$player" "$dir")
    t=$(field "$out" traced)
    if awk -v t="$t" 'BEGIN { exit !(t < 0) }'; then
        t=$(field "$out" screen)
        seen=screen
    fi
    awk -v t="$t" 'BEGIN { exit !(t > 0) }' && first_cinelle=$(smaller "$t" "$first_cinelle")
    out=$("$launch" --log "$tmp/mpv.log" --screen --stop --timeout 30 -- mpv --no-config --fs --hwdec=no --vo=x11 "$dir")
    t=$(field "$out" screen)
    awk -v t="$t" 'BEGIN { exit !(t > 0) }' && first_mpv=$(smaller "$t" "$first_mpv")
done
ms() { awk -v s="${1:-0}" 'BEGIN { printf "%.0f", s * 1000 }'; }
printf '%-34s %10s ms (to the %s)\n' "first frame, cinelle FOLDER" "$(ms "$first_cinelle")" \
    "$([ "$seen" = trace ] && echo "first-frame trace line" || echo "picture on the screen")"
printf '%-34s %10s ms (to the picture on the screen)\n' "first frame, mpv --vo=x11 FOLDER" "$(ms "$first_mpv")"

compare_row "batch of $count files, per file, vs mpv --frames=0" "$per_file" "$mpv_file" us 1.00
compare_row "batch of $count files, per file, vs libavformat open+info" \
    "$per_file" "$(field "$av" us_per_file)" us -
compare_row "batch of $count files, first movie's first frame vs mpv x11" \
    "$(ms "$first_cinelle")" "$(ms "$first_mpv")" ms 1.20 0
