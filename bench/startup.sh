#!/usr/bin/env bash
# Start-up: from launching `cinelle FILE` (or `cinelle URL`, the clip served over HTTP on
# 127.0.0.1) to the movie's picture on the screen, against mpv given the same file or URL, to
# its picture on the screen (a 2 s 1280x720 movie with sound), full screen on a private 1280x720
# Xvfb, each renderer against its kind: the software picture against mpv --vo=x11, OpenGL
# (Mesa's llvmpipe here) against mpv --vo=gpu --gpu-sw=yes. Best of five runs each, taken in
# turns. Targets: at most 1.1 x mpv.
#
# - The start is a CLOCK_MONOTONIC reading taken just before the program is executed
#   (bench_launch); the end the moment the picture appears on the screen (most of a grid of
#   points over it changed, in several colours), for both programs alike; each is then ended.
#   For the record, the player's own "CNMovieView: first frame at monotonic SECONDS" trace line
#   is given too (the frame drawn, before it reaches the screen).
# - The full-screen window's fade-in is not counted: the runs set it to 0 (the "Fullscreen"
#   style's FadingInInterval, 0.4 s as shipped); one more row gives the time as shipped.
# Also the peak resident memory of each.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD:-"$here/../build"}
. "$here/common.bash"
player="$BUILD/cinelle"
launch="$BUILD/bench/bench_launch"
need_built startup "$player" "$launch"
need_tools startup Xvfb mpv ffmpeg python3

media="$BUILD/bench-media"
clip="$media/startup_720p_2s.mp4"
mkdir -p "$media"
if [ ! -s "$clip" ]; then
    ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=25:duration=2 -f lavfi -i sine=frequency=440:duration=2 \
        -c:v libx264 -pix_fmt yuv420p -preset veryfast -g 50 -c:a aac -b:a 64k "$clip.tmp.mp4"
    mv "$clip.tmp.mp4" "$clip"
fi

# Served over HTTP without range requests: the index at the front, so it plays as it comes.
streamed="$media/startup_720p_2s_faststart.mp4"
if [ ! -s "$streamed" ]; then
    ffmpeg -v error -y -i "$clip" -c copy -movflags +faststart "$streamed.tmp.mp4"
    mv "$streamed.tmp.mp4" "$streamed"
fi

tmp=$(mktemp -d)
server_pid=
trap 'stop_xvfb; [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$tmp"' EXIT
start_xvfb startup
# The clip over HTTP, from a server on 127.0.0.1 on a port the system picks.
python3 - "$media" "$tmp/port" <<'EOF' &
import functools, http.server, os, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
http.server.SimpleHTTPRequestHandler.log_message = lambda *args: None
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
with open(sys.argv[2] + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(sys.argv[2] + ".tmp", sys.argv[2])
server.serve_forever()
EOF
server_pid=$!
for _ in $(seq 100); do [ -s "$tmp/port" ] && break; sleep 0.1; done
[ -s "$tmp/port" ] || { echo "startup: the HTTP server did not start" >&2; exit 1; }
url="http://127.0.0.1:$(cat "$tmp/port")/$(basename "$streamed")"
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$tmp/asound.conf"
export QT_QPA_PLATFORM=xcb ALSA_CONFIG_PATH="$tmp/asound.conf"
export XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -p "$XDG_CONFIG_HOME" && mkdir -m 700 -p "$XDG_RUNTIME_DIR"
no_fade='<dict><key>Fullscreen</key><dict><key>FadingInInterval</key><real>0</real></dict></dict>'

marker="CNMovieView: first frame at monotonic"
# cinelle_start KEY RENDER WHAT: one launch of `cinelle WHAT` to its picture on the screen;
# "screen-seconds traced-seconds maxrss_kib" (-1 for what was not seen).
cinelle_start() {
    local out
    out=$(CINELLE_RENDER=$2 "$launch" --log "$tmp/$1.log" --marker "$marker" --screen --stop --timeout 20 -- \
        "$player" "$3")
    echo "$(field "$out" screen) $(field "$out" traced) $(field "$out" maxrss_kib)"
}
mpv_start() {  # KEY WHAT VO-OPTIONS...: "screen-seconds maxrss_kib"
    local key=$1 what=$2 out
    shift 2
    out=$("$launch" --log "$tmp/$key.log" --screen --stop --timeout 20 -- mpv --no-config --fs --hwdec=no "$@" "$what")
    echo "$(field "$out" screen) $(field "$out" maxrss_kib)"
}

declare -A best rss
keep() {  # KEY SECONDS MAXRSS
    if awk -v t="$2" 'BEGIN { exit !(t > 0) }'; then
        best[$1]=$(smaller "$2" "${best[$1]:-}")
        rss[$1]=$(smaller "$3" "${rss[$1]:-}")
    fi
}
player_settings CNOverlayStyles "$no_fade"
runs=${STARTUP_RUNS:-5}
for _ in $(seq "$runs"); do
    for what in file url; do
        target=$clip
        [ $what = url ] && target=$url
        read -r t traced kib < <(cinelle_start "cinelle_sw_$what" software "$target")
        keep "cinelle_sw_$what" "$t" "$kib"
        [ $what = file ] && keep cinelle_sw_traced "$traced" "$kib"
        read -r t kib < <(mpv_start "mpv_x11_$what" "$target" --vo=x11)
        keep "mpv_x11_$what" "$t" "$kib"
        read -r t traced kib < <(cinelle_start "cinelle_gl_$what" opengl "$target")
        keep "cinelle_gl_$what" "$t" "$kib"
        [ $what = file ] && keep cinelle_gl_traced "$traced" "$kib"
        read -r t kib < <(mpv_start "mpv_gpu_$what" "$target" --vo=gpu --gpu-sw=yes)
        keep "mpv_gpu_$what" "$t" "$kib"
    done
done
# As shipped, with the window's fade-in, for the record.
player_settings
for _ in 1 2 3; do
    read -r t traced kib < <(cinelle_start cinelle_faded software "$clip")
    keep cinelle_faded "$t" "$kib"
done

ms() { awk -v s="${1:-0}" 'BEGIN { printf "%.0f", s * 1000 }'; }
echo "startup: $(basename "$clip") full screen on a 1280x720 Xvfb, best of $runs, launch to the picture" \
    "on the screen for both (the player's first-frame trace line apart)"
for key in cinelle_sw_file mpv_x11_file cinelle_gl_file mpv_gpu_file cinelle_sw_url mpv_x11_url cinelle_gl_url \
    mpv_gpu_url cinelle_sw_traced cinelle_gl_traced cinelle_faded; do
    printf '  %-18s %6s ms   peak memory %4s MiB\n' "$key" "$(ms "${best[$key]:-}")" "$(kib_to_mib "${rss[$key]:-0}")"
done
compare_row "single file to the picture, software vs mpv --vo=x11" \
    "$(ms "${best[cinelle_sw_file]:-}")" "$(ms "${best[mpv_x11_file]:-}")" ms 1.10 0
compare_row "single file to the picture, OpenGL vs mpv --vo=gpu" \
    "$(ms "${best[cinelle_gl_file]:-}")" "$(ms "${best[mpv_gpu_file]:-}")" ms 1.10 0
compare_row "URL (HTTP, 127.0.0.1) to the picture, software vs mpv --vo=x11" \
    "$(ms "${best[cinelle_sw_url]:-}")" "$(ms "${best[mpv_x11_url]:-}")" ms 1.10 0
compare_row "URL (HTTP, 127.0.0.1) to the picture, OpenGL vs mpv --vo=gpu" \
    "$(ms "${best[cinelle_gl_url]:-}")" "$(ms "${best[mpv_gpu_url]:-}")" ms 1.10 0
compare_row "single file to the first-frame trace line, software vs mpv x11's picture" \
    "$(ms "${best[cinelle_sw_traced]:-}")" "$(ms "${best[mpv_x11_file]:-}")" ms - 0
compare_row "single file to the first-frame trace line, OpenGL vs mpv gpu's picture" \
    "$(ms "${best[cinelle_gl_traced]:-}")" "$(ms "${best[mpv_gpu_file]:-}")" ms - 0
row "start-up to the picture as shipped (0.4 s fade-in), software" "$(ms "${best[cinelle_faded]:-}") ms" - - - -
compare_row "peak memory at start-up, software vs mpv --vo=x11" \
    "$(kib_to_mib "${rss[cinelle_sw_file]:-0}")" "$(kib_to_mib "${rss[mpv_x11_file]:-0}")" MiB - 0
compare_row "peak memory at start-up, OpenGL vs mpv --vo=gpu" \
    "$(kib_to_mib "${rss[cinelle_gl_file]:-0}")" "$(kib_to_mib "${rss[mpv_gpu_file]:-0}")" MiB - 0
