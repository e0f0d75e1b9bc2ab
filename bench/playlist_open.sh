#!/usr/bin/env bash
# Opening a batch of 200 movie files (copies of the test clips, a sound-only file among them):
# - the player's probe per file and its playlist batch, in process (bench_playlist_open);
# - the floor: libavformat's avformat_open_input + avformat_find_stream_info on the same files
#   in one process (bench_avformat_open, best of 3);
# - what a player pays: mpv --frames=0 given the 200 files (one process opening each file in
#   turn, no picture, no sound; whole process, best of 3), per file;
# - the time to the first picture of the first movie: `cinelle FOLDER` on a private Xvfb against
#   mpv given the folder, both from launch to their picture on the screen (the window's fade-in
#   not counted), each renderer against its kind (software vs --vo=x11, OpenGL vs --vo=gpu
#   --gpu-sw=yes), best of 3; for the 200-file folder and for a 5,000-file one (hard links to
#   the same clips, kept with the build);
# - the heap a playlist entry keeps, in process (bench_playlist_open), and the memory it takes:
#   the peak resident memory over the first 5 s of playing
#   the 5,000-file folder less that of the 200-file one, over the 4,800 entries between, for
#   both players (software picture, --vo=x11).
# Targets: the player's probe per file at most mpv's cost per file; the first picture at most
# 1.2 x mpv's (both folders, both renderers); at most 1.5 KB of heap a playlist entry.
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
kept=$(echo "$csv" | awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
    { gsub(/"/, "") } $1 == "BM_PlaylistBatchKept" { split($col["label"], w, " "); printf "%s", w[1] }')
printf '%-34s %10s bytes of heap per movie kept (in process)\n' "cinelle playlist entry" "$kept"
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

# The 5,000-file folder: hard links to the clips of the batch, made once.
big="$BUILD/bench-data/folder-5000"
if [ "$(find "$big" -type f 2>/dev/null | wc -l)" -ne 5000 ]; then
    rm -rf "$big" && mkdir -p "$big.tmp"
    for i in $(seq 1 5000); do
        c=${clips[$(( (i - 1) % ${#clips[@]} ))]}
        ln "$dir/movie $(( (i - 1) % ${#clips[@]} + 1 )).${c##*.}" "$big.tmp/movie $i.${c##*.}"
    done
    mv "$big.tmp" "$big"
fi

# The first picture of the first movie.
start_xvfb playlist_open
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$tmp/asound.conf"
export QT_QPA_PLATFORM=xcb ALSA_CONFIG_PATH="$tmp/asound.conf"
export XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -p "$XDG_CONFIG_HOME" && mkdir -m 700 -p "$XDG_RUNTIME_DIR"
player_settings CNOverlayStyles '<dict><key>Fullscreen</key><dict><key>FadingInInterval</key><real>0</real></dict></dict>'
declare -A first peak
keep_first() {  # KEY SECONDS
    awk -v t="$2" 'BEGIN { exit !(t > 0) }' && first[$1]=$(smaller "$2" "${first[$1]:-}")
    return 0
}
for folder in small big; do
    path=$dir
    [ $folder = big ] && path=$big
    for _ in 1 2 3; do
        out=$(CINELLE_RENDER=software "$launch" --log "$tmp/cinelle.log" --screen --stop --timeout 60 -- "$player" "$path")
        keep_first "cinelle_sw_$folder" "$(field "$out" screen)"
        out=$("$launch" --log "$tmp/mpv.log" --screen --stop --timeout 60 -- mpv --no-config --fs --hwdec=no --vo=x11 "$path")
        keep_first "mpv_x11_$folder" "$(field "$out" screen)"
        out=$(CINELLE_RENDER=opengl "$launch" --log "$tmp/cinelle.log" --screen --stop --timeout 60 -- "$player" "$path")
        keep_first "cinelle_gl_$folder" "$(field "$out" screen)"
        out=$("$launch" --log "$tmp/mpv.log" --screen --stop --timeout 60 -- mpv --no-config --fs --hwdec=no \
            --vo=gpu --gpu-sw=yes "$path")
        keep_first "mpv_gpu_$folder" "$(field "$out" screen)"
    done
    # Memory: the first 5 s of playing the folder.
    out=$(CINELLE_RENDER=software "$launch" --log "$tmp/cinelle.log" --timeout 5 -- "$player" "$path")
    peak[cinelle_$folder]=$(field "$out" maxrss_kib)
    out=$("$launch" --log "$tmp/mpv.log" --timeout 5 -- mpv --no-config --fs --hwdec=no --vo=x11 "$path")
    peak[mpv_$folder]=$(field "$out" maxrss_kib)
done
ms() { awk -v s="${1:-0}" 'BEGIN { printf "%.0f", s * 1000 }'; }
per_entry() {  # KEY: bytes per entry between the folders, in KB (1,000 bytes)
    awk -v a="${peak[${1}_small]}" -v b="${peak[${1}_big]}" 'BEGIN { printf "%.2f", (b - a) * 1024 / 4800 / 1000 }'
}
for key in cinelle_sw_small mpv_x11_small cinelle_gl_small mpv_gpu_small cinelle_sw_big mpv_x11_big cinelle_gl_big \
    mpv_gpu_big; do
    printf '%-34s %10s ms (launch to the picture on the screen)\n' "first picture, $key" "$(ms "${first[$key]:-}")"
done
for key in cinelle mpv; do
    printf '%-34s %7s / %7s KiB peak, %s KB per entry\n' "memory, $key 200 / 5,000 files" "${peak[${key}_small]}" \
        "${peak[${key}_big]}" "$(per_entry "$key")"
done

compare_row "batch of $count files, per file, vs mpv --frames=0" "$per_file" "$mpv_file" us 1.00
compare_row "batch of $count files, per file, vs libavformat open+info" \
    "$per_file" "$(field "$av" us_per_file)" us -
compare_row "200-file folder to the first picture, software vs mpv --vo=x11" \
    "$(ms "${first[cinelle_sw_small]:-}")" "$(ms "${first[mpv_x11_small]:-}")" ms 1.20 0
compare_row "200-file folder to the first picture, OpenGL vs mpv --vo=gpu" \
    "$(ms "${first[cinelle_gl_small]:-}")" "$(ms "${first[mpv_gpu_small]:-}")" ms 1.20 0
compare_row "5,000-file folder to the first picture, software vs mpv --vo=x11" \
    "$(ms "${first[cinelle_sw_big]:-}")" "$(ms "${first[mpv_x11_big]:-}")" ms 1.20 0
compare_row "5,000-file folder to the first picture, OpenGL vs mpv --vo=gpu" \
    "$(ms "${first[cinelle_gl_big]:-}")" "$(ms "${first[mpv_gpu_big]:-}")" ms 1.20 0
# The target is held by the heap an entry keeps: the difference of two peaks over 5 s of playing
# is swamped by what playing itself takes (it comes out below zero as often as above), so it is
# given beside mpv's for the record only.
limit_row "memory per playlist entry (heap kept per movie, in process)" \
    "$(awk -v b="${kept:-0}" 'BEGIN { printf "%.2f", b / 1000 }')" KB "<=" 1.5 2
row "memory per playlist entry (5,000 vs 200 files, peak over 5 s)" "$(per_entry cinelle) KB" - - - -
compare_row "memory per playlist entry vs mpv --vo=x11" "$(per_entry cinelle)" "$(per_entry mpv)" KB - 2
