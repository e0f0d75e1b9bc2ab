#!/usr/bin/env bash
# The picture, side by side: the same 10 s 1280x720 clip played full screen on a 1280x720 Xvfb
# screen by the player (bench_picture_play: the full-screen window with its fades, the movie view
# and a styled text overlay standing in for the on-screen display, "Time: 0:00:05/0:00:10") and
# by mpv showing its own on-screen text the whole time (--osd-level=3: time and duration), in
# one run:
# - the player drawing with OpenGL (Mesa's llvmpipe under Xvfb) through libmpv's render API,
#   its window presented by its own compositor, against mpv with the same rasterizer (--vo=gpu
#   --gpu-sw=yes): target at most 1.2 x mpv's CPU per frame shown;
# - the player's software picture against mpv --vo=x11: target at most 1.0 x.
# CPU is user + system time of the whole process up to the movie's end, the quit sequence left
# out for both (the harness reads its own when the movie completes; a script in mpv reads
# /proc/self/stat at end-file), and the peak resident memory of each is given beside mpv's;
# the player's software run lets it choose its renderer (automatic), as a user's would. On a loaded machine a player that falls behind drops frames
# and so spends less CPU: the comparison is of CPU per frame shown, and of each player's runs
# the one cheapest per frame shown counts.
# - the watch history's own cost: the player as it chooses on a 35 s 1280x720 clip (long enough
#   for the record written every 30 s of playing, besides the look-up and the record at the
#   open and the look at the position each second), with its history in the scratch folder's
#   $XDG_STATE_HOME against the same run without the history (--no-history), the two
#   alternating, the cheapest run per frame shown of each (target: at most 1.02 x).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD:-"$here/../build"}
. "$here/common.bash"
player="$BUILD/bench/bench_picture_play"
launch="$BUILD/bench/bench_launch"
need_built picture_play "$player" "$launch" "$BUILD/cinelle-gl-probe"
need_tools picture_play Xvfb mpv ffmpeg

media="$BUILD/bench-media"
clip="$media/picture_720p_10s.mp4"
frames=250  # 10 s at 25 fps
long="$media/picture_720p_35s.mp4"
long_frames=875
mkdir -p "$media"
make_clip() {  # file seconds
    [ -s "$1" ] && return
    ffmpeg -v error -y -f lavfi -i "testsrc2=size=1280x720:rate=25:duration=$2" \
        -c:v libx264 -pix_fmt yuv420p -preset veryfast -g 50 "$1.tmp.mp4"
    mv "$1.tmp.mp4" "$1"
}
make_clip "$clip" 10
make_clip "$long" 35

tmp=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$tmp"' EXIT
start_xvfb picture_play
export QT_QPA_PLATFORM=xcb
# The harness lives in bench/, away from the renderer probe program the player finds beside
# itself: it is named, so that the automatic choice is made as the player makes it.
export CINELLE_GL_PROBE="$BUILD/cinelle-gl-probe"
# The player's settings, runtime files and watch history stay in the scratch folder.
export XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime" XDG_STATE_HOME="$tmp/state"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" && mkdir -m 700 -p "$XDG_RUNTIME_DIR"

# mpv's dropped frames (by the video output and by the decoder), printed as it quits.
cat >"$tmp/dropped.lua" <<'EOF'
local vo, dec = 0, 0
mp.observe_property("frame-drop-count", "number", function(_, v) vo = v or vo end)
mp.observe_property("decoder-frame-drop-count", "number", function(_, v) dec = v or dec end)
mp.register_event("shutdown", function() io.stderr:write(string.format("dropped frames: %d\n", vo + dec)) end)
-- The CPU time up to the end of the file (user + system ticks of /proc/self/stat).
local ticks = tonumber(os.getenv("CLK_TCK") or "100")
mp.register_event("end-file", function()
    local f = io.open("/proc/self/stat")
    if not f then return end
    local stat = f:read("*l")
    f:close()
    local fields = {}
    for word in stat:gsub("^.*%) ", ""):gmatch("%S+") do fields[#fields + 1] = word end
    io.stderr:write(string.format("cpu at end of movie: %.3f\n", (tonumber(fields[12]) + tonumber(fields[13])) / ticks))
end)
EOF
export CLK_TCK=$(getconf CLK_TCK)

# Runs a command, answering "cpu-seconds dropped-frames peak-kib"; its output goes to $tmp/<name>.log.
measure() {
    local name=$1 out dropped
    shift
    out=$("$launch" --log "$tmp/$name.log" --timeout 120 -- "$@")
    dropped=$(grep -o 'dropped frames: [0-9]*' "$tmp/$name.log" | tail -1 | awk '{print $3}')
    ended=$(grep -o 'cpu at end of movie: [0-9.]*' "$tmp/$name.log" | tail -1 | awk '{print $6}')
    echo "$(awk -v c="${ended:--1}" 'BEGIN { printf "%.2f", c }') ${dropped:-?} $(field "$out" maxrss_kib)"
}

# CPU milliseconds per frame shown: "cpu-seconds dropped-frames [frames]" -> ms (to the
# microsecond: a ratio of two is read to the percent).
per_frame() {
    awk -v c="$1" -v d="$2" -v n="${3:-$frames}" 'BEGIN { if (d !~ /^[0-9]+$/) d = 0; s = n - d; printf "%.3f", (s > 0 ? 1000 * c / s : 0) }'
}
# Each player runs twice, alternating, and the run cheapest per frame shown counts: the machine
# may be shared.
rounds=${PICTURE_PLAY_ROUNDS:-2}
declare -A cpu drop frame rss shown
run() {  # key, command...
    local key=$1 c d f k
    shift
    read -r c d k < <(measure "$key" "$@")
    f=$(per_frame "$c" "$d" "${shown[$key]:-$frames}")
    if [ -z "${frame[$key]:-}" ] || awk -v a="$f" -v b="${frame[$key]}" 'BEGIN { exit !(a < b) }'; then
        cpu[$key]=$c
        drop[$key]=$d
        frame[$key]=$f
    fi
    rss[$key]=$(smaller "$k" "${rss[$key]:-}")
}
for _ in $(seq "$rounds"); do
    run cinelle_gl "$player" --osd --opengl "$clip"
    run mpv_gpu mpv --no-config --fs --hwdec=no --osd-level=3 --vo=gpu --gpu-sw=yes --script="$tmp/dropped.lua" "$clip"
    run cinelle "$player" --osd "$clip"
    run mpv_x11 mpv --no-config --fs --hwdec=no --osd-level=3 --vo=x11 --script="$tmp/dropped.lua" "$clip"
done
# The watch history on and off, alternating; the first run with it starts with an empty history,
# the later ones find the movie in it, as a movie opened again does.
# Six rounds: with three, two runs of the whole table on one idle machine gave 0.94 and 1.08.
history_rounds=${HISTORY_PLAY_ROUNDS:-6}
shown[history_on]=$long_frames
shown[history_off]=$long_frames
for _ in $(seq "$history_rounds"); do
    run history_off "$player" --no-history "$long"
    run history_on "$player" "$long"
done
# The runs with it did keep one (the writer has written the movie by the quit).
[ -s "$XDG_STATE_HOME/cinelle/history.sqlite" ] ||
    { echo "picture_play: the runs with the watch history left no history file" >&2; exit 1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
line() {
    printf '  %-52s %7s s CPU   dropped %4s   %6s ms CPU per frame shown   peak %4s MiB\n' "$1" "${cpu[$2]}" \
        "${drop[$2]}" "${frame[$2]}" "$(kib_to_mib "${rss[$2]}")"
}
ratios() {  # label, key, key
    printf '  %-52s %7s   per frame shown %s\n' "$1" "$(ratio "${cpu[$2]}" "${cpu[$3]}")" \
        "$(ratio "${frame[$2]}" "${frame[$3]}")"
}

echo "picture_play: $(basename "$clip") (10 s, 1280x720, 25 fps) full screen on a 1280x720 Xvfb" \
    "(user + system CPU, best of $rounds)"
line "cinelle, OpenGL in software (overlay shown)" cinelle_gl
line "mpv --vo=gpu --gpu-sw=yes --osd-level=3" mpv_gpu
ratios "ratio cinelle OpenGL / mpv gpu-sw (target <= 1.00)" cinelle_gl mpv_gpu
line "cinelle as it chooses (software picture, overlay)" cinelle
line "mpv --vo=x11 --osd-level=3" mpv_x11
ratios "ratio cinelle / mpv gpu-sw" cinelle mpv_gpu
ratios "ratio cinelle / mpv x11" cinelle mpv_x11
echo "  the watch history: $(basename "$long") (35 s), the player as it chooses, best of $history_rounds"
line "cinelle with the watch history" history_on
line "cinelle without it (--no-history)" history_off
ratios "ratio with / without (target <= 1.02)" history_on history_off

compare_row "playback CPU per frame, OpenGL vs mpv --vo=gpu (llvmpipe)" "${frame[cinelle_gl]}" \
    "${frame[mpv_gpu]}" ms 1.00
compare_row "playback CPU per frame, software vs mpv --vo=x11" "${frame[cinelle]}" \
    "${frame[mpv_x11]}" ms 1.00
compare_row "playback CPU per frame, watch history on vs off (automatic, 35 s)" "${frame[history_on]}" \
    "${frame[history_off]}" ms 1.02 2
compare_row "peak memory playing 720p, OpenGL vs mpv --vo=gpu" "$(kib_to_mib "${rss[cinelle_gl]}")" \
    "$(kib_to_mib "${rss[mpv_gpu]}")" MiB 1.10 0
compare_row "peak memory playing 720p, automatic (software here) vs mpv --vo=x11" "$(kib_to_mib "${rss[cinelle]}")" \
    "$(kib_to_mib "${rss[mpv_x11]}")" MiB 1.10 0
