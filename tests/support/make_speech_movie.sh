#!/bin/bash
# Makes a movie whose sound is speech at known times, for the synchronisation tests:
#   make_speech_movie.sh OUTDIR
# OUTDIR/speech.mkv: 24 spoken lines (espeak-ng) over nearly 4 minutes, with
# silence and a chord (music to the detector) between some of them, over a small grey picture;
# OUTDIR/lines.tsv: each line's start and end in seconds (where its sound begins and ends) and
# its text. The work is done in a temporary folder and moved in at the end, so that a folder
# with lines.tsv is whole; the tests keep it in the build folder and make it once.
set -euo pipefail
out=$1
[[ -f $out/lines.tsv && -f $out/speech.mkv ]] && exit 0
work=$(mktemp -d "${out%/}.XXXXXX")
trap 'rm -rf "$work"' EXIT

lines=(
    "The train leaves at seven in the morning."
    "Nobody told me the bridge was closed."
    "We should have taken the road along the river."
    "Do you remember the house by the lake?"
    "I kept the key for twenty years."
    "Open the window, it is far too warm in here."
    "She never answered my letters."
    "The storm will reach the coast tonight."
    "Bring the lamp and follow me downstairs."
    "This map is older than the city itself."
    "Listen, somebody is walking on the roof."
    "I will wait for you at the station."
    "The doctor said there is nothing to worry about."
    "Why did you sell the old piano?"
    "Our neighbours left without a word."
    "Put the letters back where you found them."
    "The garden looked different in the winter."
    "He counted the coins twice before he paid."
    "Turn off the radio, I cannot think."
    "We are almost out of bread and milk."
    "The ship was never seen again."
    "Tell them the meeting is on Thursday."
    "I heard the bells from across the valley."
    "Goodbye, and thank you for everything."
)
rate=16000
: > "$work/lines.tsv"
inputs=()
filters=""
t=14.0
i=0
for text in "${lines[@]}"; do
    espeak-ng -s 150 -w "$work/line$i.wav" "$text"
    # Where the sound is: espeak's own silence at both ends is trimmed away.
    ffmpeg -loglevel error -y -i "$work/line$i.wav" \
        -af "silenceremove=start_periods=1:start_threshold=-50dB,areverse,silenceremove=start_periods=1:start_threshold=-50dB,areverse" \
        -ar $rate -ac 1 "$work/trim$i.wav"
    length=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/trim$i.wav")
    end=$(echo "$t + $length" | bc -l)
    printf '%.3f\t%.3f\t%s\n' "$t" "$end" "$text" >> "$work/lines.tsv"
    inputs+=(-i "$work/trim$i.wav")
    filters+="[$i:a]adelay=$(printf '%.0f' "$(echo "$t * 1000" | bc -l)"):all=1[s$i];"
    # Gaps of 4 to 9 s; a chord of 2 s in every third one.
    gap=$(echo "4 + $(( i * 7 % 11 )) * 0.5" | bc -l)
    if (( i % 3 == 1 )); then
        chord_start=$(echo "$end + 0.6" | bc -l)
        filters+="sine=f=220:r=$rate:d=2,volume=0.25[a$i];sine=f=277:r=$rate:d=2,volume=0.2[b$i];"
        filters+="sine=f=330:r=$rate:d=2,volume=0.2[c$i];[a$i][b$i][c$i]amix=inputs=3:normalize=0,"
        filters+="adelay=$(printf '%.0f' "$(echo "$chord_start * 1000" | bc -l)"):all=1[m$i];"
        gap=$(echo "$gap + 2.8" | bc -l)
    fi
    t=$(echo "$end + $gap" | bc -l)
    i=$((i + 1))
done
duration=$(printf '%.0f' "$(echo "$t + 4" | bc -l)")
mix=""
count=0
for ((k = 0; k < i; k++)); do
    mix+="[s$k]"
    count=$((count + 1))
    if (( k % 3 == 1 )); then
        mix+="[m$k]"
        count=$((count + 1))
    fi
done
filters+="${mix}amix=inputs=$count:normalize=0:duration=longest,apad=whole_dur=$duration[sound]"
ffmpeg -loglevel error -y "${inputs[@]}" -f lavfi -i "color=c=gray:s=160x120:r=25:d=$duration" \
    -filter_complex "$filters" -map $i:v -map "[sound]" -t "$duration" \
    -c:v mpeg4 -q:v 10 -g 250 -c:a aac -b:a 64k -ar 48000 -ac 2 "$work/speech.mkv"
mkdir -p "$out"
mv "$work/speech.mkv" "$out/speech.mkv"
mv "$work/lines.tsv" "$out/lines.tsv"
