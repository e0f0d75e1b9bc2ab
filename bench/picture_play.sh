#!/usr/bin/env bash
# The picture, side by side: the same 20 s 1280x720 clip played full screen on a 1280x720 Xvfb
# screen by the player (bench_picture_play: the full-screen window with its fades, the movie view
# and a styled text overlay standing in for the on-screen display) and by mpv, in one run:
# - the player drawing with OpenGL (Mesa's llvmpipe under Xvfb) through libmpv's render API,
#   its window presented by its own compositor, against mpv with the same class of renderer (--vo=gpu
#   --gpu-sw=yes): CPU times (user + system), their ratio (target: at most 1.2) and the frames
#   each dropped;
# - the player as it chooses by itself (libmpv's software renderer where OpenGL is drawn in
#   software, as here) against mpv --vo=x11.
# On a loaded machine a player that falls behind drops frames and so spends less CPU: each line
# also gives the CPU per frame shown, and of each player's runs the one cheapest per frame shown
# counts.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD:-"$here/../build"}
player="$BUILD/bench/bench_picture_play"
[ -x "$player" ] || { echo "picture_play: $player not built" >&2; exit 1; }
for tool in Xvfb mpv ffmpeg; do
    command -v "$tool" >/dev/null || { echo "picture_play: $tool not installed" >&2; exit 1; }
done

media="$BUILD/bench-media"
clip="$media/picture_720p_20s.mp4"
frames=500  # 20 s at 25 fps
mkdir -p "$media"
if [ ! -s "$clip" ]; then
    ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=25:duration=20 \
        -c:v libx264 -pix_fmt yuv420p -preset veryfast -g 50 "$clip.tmp.mp4"
    mv "$clip.tmp.mp4" "$clip"
fi

tmp=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

# A private X server: no window manager, no compositing manager.
display=
for n in $(seq 70 99); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
    xvfb_pid=$!
    sleep 1
    if kill -0 "$xvfb_pid" 2>/dev/null; then display=":$n"; break; fi
    xvfb_pid=
done
[ -n "$display" ] || { echo "picture_play: cannot start Xvfb" >&2; exit 1; }
export DISPLAY=$display QT_QPA_PLATFORM=xcb
# The player's settings and runtime files stay in the scratch folder.
export XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -p "$XDG_CONFIG_HOME" && mkdir -m 700 -p "$XDG_RUNTIME_DIR"

# mpv's dropped frames (by the video output and by the decoder), printed as it quits.
cat >"$tmp/dropped.lua" <<'EOF'
local vo, dec = 0, 0
mp.observe_property("frame-drop-count", "number", function(_, v) vo = v or vo end)
mp.observe_property("decoder-frame-drop-count", "number", function(_, v) dec = v or dec end)
mp.register_event("shutdown", function() io.stderr:write(string.format("dropped frames: %d\n", vo + dec)) end)
EOF

seconds() {  # "1m2.500s" -> 62.500
    awk -v t="$1" 'BEGIN { split(t, a, "m"); sub("s", "", a[2]); printf "%.2f", a[1] * 60 + a[2] }'
}
# Runs a command, answering "cpu-seconds dropped-frames"; its output goes to $tmp/<name>.log.
measure() {
    local name=$1
    shift
    local line user sys dropped
    line=$(bash -c '"$@" >"$0" 2>&1; times' "$tmp/$name.log" "$@" | tail -1)
    user=$(seconds "${line%% *}")
    sys=$(seconds "${line##* }")
    dropped=$(grep -o 'dropped frames: [0-9]*' "$tmp/$name.log" | tail -1 | awk '{print $3}')
    echo "$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }') ${dropped:-?}"
}

# CPU milliseconds per frame shown: "cpu-seconds dropped-frames" -> ms.
per_frame() {
    awk -v c="$1" -v d="$2" -v n="$frames" 'BEGIN { if (d !~ /^[0-9]+$/) d = 0; s = n - d; printf "%.1f", (s > 0 ? 1000 * c / s : 0) }'
}
# Each player runs twice, alternating, and the run cheapest per frame shown counts: the machine
# may be shared.
rounds=${PICTURE_PLAY_ROUNDS:-2}
declare -A cpu drop frame
run() {  # key, command...
    local key=$1 c d f
    shift
    read -r c d < <(measure "$key" "$@")
    f=$(per_frame "$c" "$d")
    if [ -z "${frame[$key]:-}" ] || awk -v a="$f" -v b="${frame[$key]}" 'BEGIN { exit !(a < b) }'; then
        cpu[$key]=$c
        drop[$key]=$d
        frame[$key]=$f
    fi
}
for _ in $(seq "$rounds"); do
    run cinelle_gl "$player" --osd --opengl "$clip"
    run mpv_gpu mpv --no-config --fs --hwdec=no --vo=gpu --gpu-sw=yes --script="$tmp/dropped.lua" "$clip"
    run cinelle "$player" --osd "$clip"
    run mpv_x11 mpv --no-config --fs --hwdec=no --vo=x11 --script="$tmp/dropped.lua" "$clip"
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
line() {
    printf '  %-52s %7s s CPU   dropped %4s   %6s ms CPU per frame shown\n' "$1" "${cpu[$2]}" "${drop[$2]}" \
        "${frame[$2]}"
}
ratios() {  # label, key, key
    printf '  %-52s %7s   per frame shown %s\n' "$1" "$(ratio "${cpu[$2]}" "${cpu[$3]}")" \
        "$(ratio "${frame[$2]}" "${frame[$3]}")"
}

echo "picture_play: $(basename "$clip") (20 s, 1280x720, 25 fps) full screen on a 1280x720 Xvfb" \
    "(user + system CPU, best of $rounds)"
line "cinelle, OpenGL in software (overlay shown)" cinelle_gl
line "mpv --vo=gpu --gpu-sw=yes" mpv_gpu
ratios "ratio cinelle OpenGL / mpv gpu-sw (target <= 1.20)" cinelle_gl mpv_gpu
line "cinelle as it chooses (software picture, overlay)" cinelle
line "mpv --vo=x11" mpv_x11
ratios "ratio cinelle / mpv gpu-sw" cinelle mpv_gpu
ratios "ratio cinelle / mpv x11" cinelle mpv_x11
