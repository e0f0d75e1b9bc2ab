#!/usr/bin/env bash
# Makes the seed corpus of the movie_tracks fuzz target (fuzz/corpus/movie_tracks): tiny
# movies of a few kilobytes in the containers the player meets, with the kinds of tracks it
# lists (text and picture subtitles with languages, titles and flags; audio of several
# layouts), and the same cut short. The seeds are committed; this re-creates them.
# Needs ffmpeg and mkvmerge.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-"$root/fuzz/corpus/movie_tracks"}
texts="$root/tests/data/subtitles"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ff() { ffmpeg -v error -y "$@"; }

ff -f lavfi -i color=c=0x202020:size=16x16:rate=5:duration=0.4 -c:v mpeg4 -q:v 31 "$work/video.mkv"
ff -f lavfi -i sine=duration=0.4:sample_rate=8000 -ac 2 -c:a aac -b:a 8k "$work/stereo.m4a"
ff -f lavfi -i sine=duration=0.4:sample_rate=8000 \
    -af 'pan=5.1|FL=c0|FR=c0|FC=c0|LFE=c0|BL=c0|BR=c0' -c:a ac3 -b:a 96k "$work/surround.ac3"
printf '1\n00:00:00,000 --> 00:00:00,300\nHello\n' > "$work/one.srt"

# Matroska: every kind of track, with languages (one bibliographic, one undetermined), titles,
# the default and forced flags.
mkvmerge -q --no-date -o "$out/tracks.mkv" "$work/video.mkv" \
    --language 0:eng "$work/stereo.m4a" \
    --language 0:ger --track-name 0:Kommentar --default-track-flag 0:no "$work/surround.ac3" \
    --language 0:fre --default-track-flag 0:yes "$work/one.srt" \
    --language 0:und --track-name 0:Styled "$texts/tracks/french.ass" \
    --language 0:eng --forced-display-flag 0:yes "$texts/vobsub/one.idx"
# Cut in its first cluster: the tracks are read, the packets end early.
head -c 7000 "$out/tracks.mkv" > "$out/tracks_cut.mkv"
# MP4 with a timed-text track; WebM with WebVTT; MPEG-TS; a sound-only Ogg file.
ff -i "$work/video.mkv" -i "$work/one.srt" -map 0 -map 1 -c:v copy -c:s mov_text \
    -metadata:s:s:0 language=jpn "$out/movtext.mp4"
ff -f lavfi -i color=size=16x16:rate=5:duration=0.4 -i "$texts/tracks/cues.vtt" -map 0 -map 1 \
    -c:v libvpx -b:v 10k -c:s webvtt -metadata:s:s:0 title=Cues "$out/cues.webm"
ff -i "$work/video.mkv" -i "$work/surround.ac3" -map 0 -map 1 -c copy "$out/stream.ts"
ff -f lavfi -i sine=duration=0.3:sample_rate=8000 -c:a libvorbis -q:a 0 "$out/sound.ogg"
ls -l "$out"
