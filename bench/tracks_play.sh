#!/usr/bin/env bash
# A subtitle track inside the movie, shown, side by side with mpv showing the same track: a
# 10 s 1280x720 Matroska clip whose SubRip track has a line on screen all the time, played full
# screen on a private 1280x720 Xvfb by the real `cinelle` (it quits at the end of its playlist)
# and by mpv (--sid=1), with each renderer class: CPU (user + system) and peak resident memory
# of the whole process (bench_launch), best of the rounds. (Start-up is bench/startup.sh's.)
# The real player gives no sign of its movie's end to stop the clock at, so these CPU rows
# count the whole process, its quit sequence included, and carry no target; playback CPU to
# the movie's end is bench/picture_play.sh's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD:-"$here/../build"}
. "$here/common.bash"
player="$BUILD/cinelle"
launch="$BUILD/bench/bench_launch"
need_built tracks_play "$player" "$launch"
need_tools tracks_play Xvfb mpv ffmpeg mkvmerge

media="$BUILD/bench-media"
mkdir -p "$media"
tmp=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$tmp"' EXIT

# clip NAME SECONDS: a testsrc2 clip with a SubRip track, one line every 2 s back to back.
clip() {
    local out="$media/$1" seconds=$2
    [ -s "$out" ] && return
    local srt="$tmp/$1.srt" n=0 s
    for ((s = 0; s < seconds; s += 2)); do
        n=$((n + 1))
        printf '%d\n00:00:%02d,000 --> 00:00:%02d,000\nSubtitle line number %d, shown by the player\n\n' \
            "$n" "$s" "$((s + 2))" "$n" >> "$srt"
    done
    ffmpeg -v error -y -f lavfi -i "testsrc2=size=1280x720:rate=25:duration=$seconds" \
        -f lavfi -i "sine=frequency=440:duration=$seconds" -c:v libx264 -pix_fmt yuv420p -preset veryfast \
        -g 50 -c:a aac -b:a 64k "$tmp/$1.video.mkv"
    mkvmerge -q -o "$out.tmp.mkv" "$tmp/$1.video.mkv" --language 0:eng "$srt"
    mv "$out.tmp.mkv" "$out"
}
clip tracks_720p_10s.mkv 10
long="$media/tracks_720p_10s.mkv"

# A private X server (no window manager, no compositing manager), a sound device that plays to
# nowhere for both players, and the player's settings in the scratch folder.
start_xvfb tracks_play
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' > "$tmp/asound.conf"
export QT_QPA_PLATFORM=xcb ALSA_CONFIG_PATH="$tmp/asound.conf"
export XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -p "$XDG_CONFIG_HOME/cinelle" && mkdir -m 700 -p "$XDG_RUNTIME_DIR"
player_settings CNPlaylistAutoQuit '<true/>' CNDisplaySubtitles '<true/>'

rounds=${TRACKS_PLAY_ROUNDS:-2}
declare -A cpus rss
keep() {  # key, command...: the smallest CPU and peak memory of the rounds
    local key=$1 out
    shift
    out=$("$launch" --log "$tmp/$key.log" --timeout 120 -- "$@")
    cpus[$key]=$(smaller "$(field "$out" cpu)" "${cpus[$key]:-}")
    rss[$key]=$(smaller "$(field "$out" maxrss_kib)" "${rss[$key]:-}")
}
for _ in $(seq "$rounds"); do
    CINELLE_RENDER=software keep cinelle_sw "$player" "$long"
    keep mpv_x11 mpv --no-config --fs --hwdec=no --sid=1 --vo=x11 "$long"
    CINELLE_RENDER=opengl keep cinelle_gl "$player" "$long"
    keep mpv_gpu mpv --no-config --fs --hwdec=no --sid=1 --vo=gpu --gpu-sw=yes "$long"
done

line() { printf '  %-44s %7.2f s CPU   peak %4s MiB\n' "$1" "${cpus[$2]}" "$(kib_to_mib "${rss[$2]}")"; }
echo "tracks_play: $(basename "$long") (10 s, 1280x720, a SubRip track shown) full screen on a 1280x720" \
    "Xvfb (best of $rounds)"
line "cinelle, software picture" cinelle_sw
line "mpv --vo=x11 --sid=1" mpv_x11
line "cinelle, OpenGL in software" cinelle_gl
line "mpv --vo=gpu --gpu-sw=yes --sid=1" mpv_gpu
compare_row "CPU with a subtitle track (whole process, quit included), software vs mpv --vo=x11" "${cpus[cinelle_sw]}" \
    "${cpus[mpv_x11]}" s - 2
compare_row "CPU with a subtitle track (whole process, quit included), OpenGL vs mpv --vo=gpu" "${cpus[cinelle_gl]}" \
    "${cpus[mpv_gpu]}" s - 2
compare_row "peak memory with a subtitle track, software vs mpv --vo=x11" "$(kib_to_mib "${rss[cinelle_sw]}")" \
    "$(kib_to_mib "${rss[mpv_x11]}")" MiB - 0
compare_row "peak memory with a subtitle track, OpenGL vs mpv --vo=gpu" "$(kib_to_mib "${rss[cinelle_gl]}")" \
    "$(kib_to_mib "${rss[mpv_gpu]}")" MiB - 0
