#!/usr/bin/env bash
# Start-up: from launching `cinelle FILE` to the movie's first frame on the screen, against
# mpv --frames=1 on the same clip (a 2 s 1280x720 movie with sound), full screen on a private
# 1280x720 Xvfb, each renderer against its kind: the software picture against mpv --vo=x11,
# OpenGL (Mesa's llvmpipe here) against mpv --vo=gpu --gpu-sw=yes. Best of five runs each,
# taken in turns. Target: at most 1.2 x mpv.
#
# - cinelle: the start is a CLOCK_MONOTONIC reading taken just before the program is executed
#   (bench_launch); the end is the movie view's trace line "CNMovieView: first frame at
#   monotonic SECONDS" (its own reading when it drew the first frame). A build without that
#   line is timed to the moment the picture appears on the screen instead (the row says so).
#   The full-screen window's fade-in is not counted: the runs set it to 0 (the "Fullscreen"
#   style's FadingInInterval, 0.4 s as shipped); one more row gives the time as shipped.
# - mpv: the whole process, start to exit, as --frames=1 quits after showing its frame (the
#   target's reference); for the record also to the moment its picture appears on the screen.
# Also the peak resident memory of each.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD:-"$here/../build"}
. "$here/common.bash"
player="$BUILD/cinelle"
launch="$BUILD/bench/bench_launch"
need_built startup "$player" "$launch"
need_tools startup Xvfb mpv ffmpeg

media="$BUILD/bench-media"
clip="$media/startup_720p_2s.mp4"
mkdir -p "$media"
if [ ! -s "$clip" ]; then
    ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=25:duration=2 -f lavfi -i sine=frequency=440:duration=2 \
        -c:v libx264 -pix_fmt yuv420p -preset veryfast -g 50 -c:a aac -b:a 64k "$clip.tmp.mp4"
    mv "$clip.tmp.mp4" "$clip"
fi

tmp=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$tmp"' EXIT
start_xvfb startup
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$tmp/asound.conf"
export QT_QPA_PLATFORM=xcb ALSA_CONFIG_PATH="$tmp/asound.conf"
export XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -p "$XDG_CONFIG_HOME" && mkdir -m 700 -p "$XDG_RUNTIME_DIR"
no_fade='<dict><key>Fullscreen</key><dict><key>FadingInInterval</key><real>0</real></dict></dict>'

marker="CNMovieView: first frame at monotonic"
# cinelle_start KEY RENDER: one launch to the first frame; "seconds source maxrss_kib".
cinelle_start() {
    local out t source
    out=$(CINELLE_RENDER=$2 "$launch" --log "$tmp/$1.log" --marker "$marker" --screen --stop --timeout 20 -- \
        "$player" "$clip")
    t=$(field "$out" traced)
    source=trace
    if awk -v t="$t" 'BEGIN { exit !(t < 0) }'; then
        t=$(field "$out" screen)
        source=screen
    fi
    echo "$t $source $(field "$out" maxrss_kib)"
}
mpv_start() {  # KEY VO-OPTIONS...: "whole-process-seconds picture-on-screen-seconds maxrss_kib"
    local key=$1 out
    shift
    out=$("$launch" --log "$tmp/$key.log" --screen --timeout 20 -- mpv --no-config --fs --hwdec=no --frames=1 "$@" \
        "$clip")
    echo "$(field "$out" wall) $(field "$out" screen) $(field "$out" maxrss_kib)"
}

declare -A best rss how
keep() {  # KEY SECONDS MAXRSS
    if awk -v t="$2" 'BEGIN { exit !(t > 0) }'; then
        best[$1]=$(smaller "$2" "${best[$1]:-}")
        rss[$1]=$(smaller "$3" "${rss[$1]:-}")
    fi
}
player_settings CNOverlayStyles "$no_fade"
runs=${STARTUP_RUNS:-5}
for _ in $(seq "$runs"); do
    read -r t source kib < <(cinelle_start cinelle_sw software)
    keep cinelle_sw "$t" "$kib"
    how[cinelle_sw]=$source
    read -r t shown kib < <(mpv_start mpv_x11 --vo=x11)
    keep mpv_x11 "$t" "$kib"
    keep mpv_x11_shown "$shown" "$kib"
    read -r t source kib < <(cinelle_start cinelle_gl opengl)
    keep cinelle_gl "$t" "$kib"
    how[cinelle_gl]=$source
    read -r t shown kib < <(mpv_start mpv_gpu --vo=gpu --gpu-sw=yes)
    keep mpv_gpu "$t" "$kib"
    keep mpv_gpu_shown "$shown" "$kib"
done
# As shipped, with the window's fade-in, for the record.
player_settings
for _ in 1 2 3; do
    read -r t source kib < <(cinelle_start cinelle_faded software)
    keep cinelle_faded "$t" "$kib"
    how[cinelle_faded]=$source
done

ms() { awk -v s="${1:-0}" 'BEGIN { printf "%.0f", s * 1000 }'; }
label() {  # the end of a cinelle measure
    [ "${how[$1]:-}" = trace ] && echo "first-frame trace line" || echo "picture seen on the screen"
}
seen() {  # what a row says of a cinelle measure without the trace line
    [ "${how[$1]:-}" = trace ] || echo " (to the picture seen)"
}
echo "startup: $(basename "$clip") full screen on a 1280x720 Xvfb, best of $runs" \
    "(cinelle to the $(label cinelle_sw); mpv --frames=1 whole process)"
for key in cinelle_sw mpv_x11 mpv_x11_shown cinelle_gl mpv_gpu mpv_gpu_shown cinelle_faded; do
    printf '  %-16s %6s ms   peak memory %4s MiB\n' "$key" "$(ms "${best[$key]:-}")" "$(kib_to_mib "${rss[$key]:-0}")"
done
compare_row "start-up$(seen cinelle_sw), software vs mpv --vo=x11 --frames=1" \
    "$(ms "${best[cinelle_sw]:-}")" "$(ms "${best[mpv_x11]:-}")" ms 1.20 0
compare_row "start-up$(seen cinelle_gl), OpenGL vs mpv --vo=gpu --frames=1" \
    "$(ms "${best[cinelle_gl]:-}")" "$(ms "${best[mpv_gpu]:-}")" ms 1.20 0
compare_row "start-up$(seen cinelle_sw), software vs mpv x11's picture shown" \
    "$(ms "${best[cinelle_sw]:-}")" "$(ms "${best[mpv_x11_shown]:-}")" ms - 0
compare_row "start-up$(seen cinelle_gl), OpenGL vs mpv gpu's picture shown" \
    "$(ms "${best[cinelle_gl]:-}")" "$(ms "${best[mpv_gpu_shown]:-}")" ms - 0
row "start-up$(seen cinelle_faded) as shipped (0.4 s fade-in), software" "$(ms "${best[cinelle_faded]:-}") ms" - - - -
compare_row "peak memory at start-up, software vs mpv --vo=x11" \
    "$(kib_to_mib "${rss[cinelle_sw]:-0}")" "$(kib_to_mib "${rss[mpv_x11]:-0}")" MiB - 0
compare_row "peak memory at start-up, OpenGL vs mpv --vo=gpu" \
    "$(kib_to_mib "${rss[cinelle_gl]:-0}")" "$(kib_to_mib "${rss[mpv_gpu]:-0}")" MiB - 0
