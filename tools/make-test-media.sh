#!/usr/bin/env bash
# Makes the small clips the tests play (tests/data/media) when they are absent.
# Every clip is a few kilobytes; they are committed, and this script re-creates them.
set -euo pipefail
dir=${1:-"$(cd "$(dirname "$0")/.." && pwd)/tests/data/media"}
mkdir -p "$dir"
ff() { ffmpeg -v error -y "$@"; }
make() { local out="$dir/$1"; shift; [ -s "$out" ] || ff "$@" "$out"; }

# 2 s at 25 fps, 320x240, with sound; a keyframe every second.
make clip25.mp4 -f lavfi -i testsrc2=size=320x240:rate=25:duration=2 -f lavfi -i sine=frequency=440:duration=2 \
    -c:v libx264 -pix_fmt yuv420p -preset veryfast -g 25 -c:a aac -b:a 32k -shortest
# 3 s at 30 fps in Matroska (no frame count in the header).
make clip30.mkv -f lavfi -i testsrc2=size=320x240:rate=30:duration=3 \
    -c:v libx264 -pix_fmt yuv420p -preset veryfast -g 30
# A solid colour (0x3366cc), for picture checks.
make blue.mp4 -f lavfi -i color=c=0x3366cc:size=320x240:rate=25:duration=2 \
    -c:v libx264 -pix_fmt yuv420p -preset veryfast -g 25
# 160x90 (16:9), the top half 0xcc6633 and the bottom half 0x3366cc: a picture filling a 16:9
# screen, the right way up.
make halves.mp4 -f lavfi -i color=c=0x3366cc:size=160x90:rate=25:duration=2,drawbox=x=0:y=0:w=160:h=44:color=0xcc6633:t=fill \
    -c:v libx264 -pix_fmt yuv420p -preset veryfast -g 25
# 640x480 (4:3), for the size modes.
make grey640.mp4 -f lavfi -i color=c=0x808080:size=640x480:rate=25:duration=1 \
    -c:v libx264 -pix_fmt yuv420p -preset veryfast -g 25
# 484x270 (a little wider than 16:9), solid 0x3366cc: 1290.67 wide at Fit Height on a 720-line
# screen, a fractional width that must still cover every line.
make wider.mp4 -f lavfi -i color=c=0x3366cc:size=484x270:rate=25:duration=1 \
    -c:v libx264 -pix_fmt yuv420p -preset veryfast -g 25
# 128x72 (16:9), for the picture subtitles' display aspect.
make wide.mp4 -f lavfi -i color=c=0x808080:size=128x72:rate=25:duration=1 \
    -c:v libx264 -pix_fmt yuv420p -preset veryfast -g 25
# 20 s with a keyframe every second, for fast forward and rewind.
make gop1s.mp4 -f lavfi -i color=c=0x404040:size=160x120:rate=25:duration=20 \
    -c:v libx264 -pix_fmt yuv420p -preset veryfast -g 25
# 240x100 (2.4:1) of grey 0x404040, 4 s: a picture letterboxed on a 16:9 screen.
make scope.mp4 -f lavfi -i color=c=0x404040:size=240x100:rate=25:duration=4 \
    -c:v libx264 -pix_fmt yuv420p -preset veryfast -g 25
# Sound only.
make tone.m4a -f lavfi -i sine=frequency=440:duration=1 -c:a aac -b:a 32k
# 6 s with libx264's default group of pictures (one keyframe).
make longgop.mp4 -f lavfi -i testsrc2=size=320x240:rate=25:duration=6 \
    -c:v libx264 -pix_fmt yuv420p -preset veryfast
# 90.9 s and 90 s at 30 fps (2727 and 2700 frames), tiny and nearly empty: frame-rate checks.
make frames2727.mp4 -f lavfi -i color=c=black:size=16x16:rate=30:duration=90.9 -c:v mpeg4 -bf 0 -g 3000 -q:v 31
make frames2700.mp4 -f lavfi -i color=c=black:size=16x16:rate=30:duration=90 -c:v mpeg4 -bf 0 -g 3000 -q:v 31
# 80 s of grey 0x404040, tiny (32x24 at 5 fps): a movie played past the one-minute save.
make grey80.mp4 -f lavfi -i color=c=0x404040:size=32x24:rate=5:duration=80 -c:v mpeg4 -bf 0 -g 1000 -q:v 31
# Half a second, for playing through a playlist quickly.
make short.mp4 -f lavfi -i testsrc2=size=64x48:rate=25:duration=0.5 -c:v libx264 -pix_fmt yuv420p -preset veryfast
# Not a movie, and a movie cut short.
[ -s "$dir/not_a_movie.mp4" ] || head -c 4096 /dev/urandom > "$dir/not_a_movie.mp4"
[ -s "$dir/truncated.mp4" ] || head -c 3000 "$dir/clip25.mp4" > "$dir/truncated.mp4"
# The Matroska clip with 2000 bytes in its middle overwritten: mpv warns and reports errors.
if [ ! -s "$dir/damaged.mkv" ]; then
    cp "$dir/clip30.mkv" "$dir/damaged.mkv"
    size=$(stat -c %s "$dir/damaged.mkv")
    dd if=/dev/zero of="$dir/damaged.mkv" bs=1 seek=$((size / 2)) count=2000 conv=notrunc status=none
fi

# Movies that carry their own tracks (needs mkvtoolnix), from the texts in tests/data/subtitles/tracks
# and the VobSub pair one.idx/.sub:
#   tracks.mkv  8 s, dark and still (0x202020), 320x240 at 25 fps; audio 1 English AAC stereo
#               (default), audio 2 French AC-3 5.1; subtitles 1 SubRip English (default),
#               2 ASS French named "Styled" (a yellow line placed at the top left from 3.5 s),
#               3 DVD bitmaps English, forced (from one.idx).
#   movtext.mp4 3 s, dark, with a mov_text English track (english.srt).
#   truncated_tracks.mkv  the first 40 % of tracks.mkv.
texts="$(cd "$(dirname "$0")/.." && pwd)/tests/data/subtitles"
if [ ! -s "$dir/tracks.mkv" ] || [ ! -s "$dir/movtext.mp4" ] || [ ! -s "$dir/truncated_tracks.mkv" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    ff -f lavfi -i color=c=0x202020:size=320x240:rate=25:duration=8 -c:v libx264 -pix_fmt yuv420p \
        -preset veryfast -g 25 "$work/video.mkv"
    ff -f lavfi -i sine=frequency=440:duration=8:sample_rate=16000 -ac 2 -c:a aac -b:a 16k "$work/en.m4a"
    ff -f lavfi -i sine=frequency=660:duration=8:sample_rate=32000 \
        -af 'pan=5.1|FL=c0|FR=c0|FC=c0|LFE=c0|BL=c0|BR=c0' -c:a ac3 -b:a 48k "$work/fr.ac3"
    [ -s "$dir/tracks.mkv" ] || mkvmerge -q --no-date -o "$dir/tracks.mkv" \
        "$work/video.mkv" \
        --language 0:eng --default-track-flag 0:yes "$work/en.m4a" \
        --language 0:fre --default-track-flag 0:no "$work/fr.ac3" \
        --language 0:eng --default-track-flag 0:yes "$texts/tracks/english.srt" \
        --language 0:fre --default-track-flag 0:no --track-name 0:Styled "$texts/tracks/french.ass" \
        --language 0:eng --default-track-flag 0:no --forced-display-flag 0:yes "$texts/vobsub/one.idx"
    [ -s "$dir/movtext.mp4" ] || ff -f lavfi -i color=c=0x202020:size=320x240:rate=25:duration=3 \
        -i "$texts/tracks/english.srt" -map 0:v -map 1:s -c:v libx264 -pix_fmt yuv420p -preset veryfast \
        -g 25 -c:s mov_text -metadata:s:s:0 language=eng "$dir/movtext.mp4"
    size=$(stat -c %s "$dir/tracks.mkv")
    [ -s "$dir/truncated_tracks.mkv" ] || head -c $((size * 2 / 5)) "$dir/tracks.mkv" > "$dir/truncated_tracks.mkv"
fi

# chapters.mkv: 30 s, 320x240 at 5 fps with a keyframe every second, 0xcc3333 for its first
# 10 s, 0x33cc33 for the next 10 and 0x3333cc for the last; three chapters from an OGM chapters
# file: "Opening" at 0, "The Heist" at 10 s, "Getaway" at 20 s (needs mkvtoolnix).
if [ ! -s "$dir/chapters.mkv" ]; then
    chapterwork=$(mktemp -d)
    colour() { echo "color=c=$1:size=320x240:rate=5:duration=10"; }
    ff -f lavfi -i "$(colour 0xcc3333)" -f lavfi -i "$(colour 0x33cc33)" -f lavfi -i "$(colour 0x3333cc)" \
        -filter_complex '[0][1][2]concat=n=3:v=1' -c:v libx264 -pix_fmt yuv420p -preset veryfast -g 5 \
        "$chapterwork/colours.mkv"
    printf '%s\n' CHAPTER01=00:00:00.000 CHAPTER01NAME=Opening CHAPTER02=00:00:10.000 \
        'CHAPTER02NAME=The Heist' CHAPTER03=00:00:20.000 CHAPTER03NAME=Getaway > "$chapterwork/chapters.txt"
    mkvmerge -q --no-date -o "$dir/chapters.mkv" --chapters "$chapterwork/chapters.txt" "$chapterwork/colours.mkv"
    rm -rf "$chapterwork"
fi
