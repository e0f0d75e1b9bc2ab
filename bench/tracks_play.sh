#!/usr/bin/env bash
# A subtitle track inside the movie, shown, side by side with mpv showing the same track: a
# 20 s 1280x720 Matroska clip whose SubRip track has a line on screen all the time, played full
# screen on a private 1280x720 Xvfb by the real `cinelle` (it quits at the end of its playlist)
# and by mpv (--sid=1), with each renderer class:
# - playback CPU (user + system) for the whole clip, best of the rounds;
# - start-up: from launching the program to its first frame shown (cinelle's trace line
#   "MoviePlayerTracks: video decoder", mpv's first playback restart), best of five, on a 2 s
#   clip of the same kind.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD:-"$here/../build"}
player="$BUILD/cinelle"
[ -x "$player" ] || { echo "tracks_play: $player not built" >&2; exit 1; }
for tool in Xvfb mpv ffmpeg mkvmerge; do
    command -v "$tool" >/dev/null || { echo "tracks_play: $tool not installed" >&2; exit 1; }
done

media="$BUILD/bench-media"
mkdir -p "$media"
tmp=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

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
clip tracks_720p_20s.mkv 20
clip tracks_720p_2s.mkv 2
long="$media/tracks_720p_20s.mkv"
short="$media/tracks_720p_2s.mkv"

# A private X server (no window manager, no compositing manager), a sound device that plays to
# nowhere for both players, and the player's settings in the scratch folder.
display=
for n in $(seq 70 99); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
    xvfb_pid=$!
    sleep 1
    if kill -0 "$xvfb_pid" 2>/dev/null; then display=":$n"; break; fi
    xvfb_pid=
done
[ -n "$display" ] || { echo "tracks_play: cannot start Xvfb" >&2; exit 1; }
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' > "$tmp/asound.conf"
export DISPLAY=$display QT_QPA_PLATFORM=xcb ALSA_CONFIG_PATH="$tmp/asound.conf"
export XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -p "$XDG_CONFIG_HOME/cinelle" && mkdir -m 700 -p "$XDG_RUNTIME_DIR"
cat > "$XDG_CONFIG_HOME/cinelle/org.cinelle.player.plist" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>CNEnableTrace</key>
	<true/>
	<key>CNPlaylistAutoQuit</key>
	<true/>
	<key>CNDisplaySubtitles</key>
	<true/>
</dict>
</plist>
EOF
cat > "$tmp/first.lua" <<'EOF'
local said = false
mp.register_event("playback-restart", function()
    if not said then said = true; io.stderr:write("first frame shown\n") end
end)
EOF

seconds() {  # "1m2.500s" -> 62.500
    awk -v t="$1" 'BEGIN { split(t, a, "m"); sub("s", "", a[2]); printf "%.2f", a[1] * 60 + a[2] }'
}
cpu() {  # command... -> user + system seconds
    local line
    line=$(bash -c '"$@" >/dev/null 2>&1; times' _ "$@" | tail -1)
    awk -v u="$(seconds "${line%% *}")" -v s="$(seconds "${line##* }")" 'BEGIN { printf "%.2f", u + s }'
}
# Milliseconds from launch to the line `marker` on the program's output; the program is ended.
startup() {  # marker, command...
    local marker=$1 start pid ms=""
    shift
    rm -f "$tmp/fifo" && mkfifo "$tmp/fifo"
    start=$(date +%s%N)
    "$@" >"$tmp/fifo" 2>&1 &
    pid=$!
    while IFS= read -r line; do
        if [[ $line == *"$marker"* ]]; then
            ms=$(( ($(date +%s%N) - start) / 1000000 ))
            break
        fi
    done <"$tmp/fifo"
    kill "$pid" 2>/dev/null || true
    cat "$tmp/fifo" >/dev/null 2>&1 &
    wait "$pid" 2>/dev/null || true
    echo "${ms:-?}"
}
best() { sort -n | head -1; }

rounds=${TRACKS_PLAY_ROUNDS:-2}
declare -A cpus
keep() {  # key, seconds: the smallest of the rounds
    if [ -z "${cpus[$1]:-}" ] || awk -v a="$2" -v b="${cpus[$1]}" 'BEGIN { exit !(a < b) }'; then cpus[$1]=$2; fi
}
for _ in $(seq "$rounds"); do
    keep cinelle_sw "$(CINELLE_RENDER=software cpu "$player" "$long")"
    keep mpv_x11 "$(cpu mpv --no-config --fs --hwdec=no --sid=1 --vo=x11 "$long")"
    keep cinelle_gl "$(CINELLE_RENDER=opengl cpu "$player" "$long")"
    keep mpv_gpu "$(cpu mpv --no-config --fs --hwdec=no --sid=1 --vo=gpu --gpu-sw=yes "$long")"
done
declare -A starts
for key in cinelle_sw cinelle_gl mpv_x11 mpv_gpu; do
    for _ in 1 2 3 4 5; do
        case $key in
            cinelle_sw) CINELLE_RENDER=software startup "MoviePlayerTracks: video decoder" "$player" "$short" ;;
            cinelle_gl) CINELLE_RENDER=opengl startup "MoviePlayerTracks: video decoder" "$player" "$short" ;;
            mpv_x11) startup "first frame shown" mpv --no-config --fs --hwdec=no --sid=1 --vo=x11 \
                --script="$tmp/first.lua" "$short" ;;
            mpv_gpu) startup "first frame shown" mpv --no-config --fs --hwdec=no --sid=1 --vo=gpu --gpu-sw=yes \
                --script="$tmp/first.lua" "$short" ;;
        esac
    done > "$tmp/$key.starts"
    starts[$key]=$(best < "$tmp/$key.starts")
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
row() { printf '  %-44s %7s s CPU   start-up %6s ms\n' "$1" "${cpus[$2]}" "${starts[$2]}"; }
echo "tracks_play: $(basename "$long") (20 s, 1280x720, a SubRip track shown) full screen on a 1280x720" \
    "Xvfb (CPU best of $rounds, start-up best of 5 on a 2 s clip)"
row "cinelle, software picture" cinelle_sw
row "mpv --vo=x11 --sid=1" mpv_x11
row "cinelle, OpenGL in software" cinelle_gl
row "mpv --vo=gpu --gpu-sw=yes --sid=1" mpv_gpu
printf '  %-44s CPU %s   start-up %s\n' "ratio cinelle software / mpv x11" \
    "$(ratio "${cpus[cinelle_sw]}" "${cpus[mpv_x11]}")" "$(ratio "${starts[cinelle_sw]}" "${starts[mpv_x11]}")"
printf '  %-44s CPU %s   start-up %s\n' "ratio cinelle OpenGL / mpv gpu-sw" \
    "$(ratio "${cpus[cinelle_gl]}" "${cpus[mpv_gpu]}")" "$(ratio "${starts[cinelle_gl]}" "${starts[mpv_gpu]}")"
