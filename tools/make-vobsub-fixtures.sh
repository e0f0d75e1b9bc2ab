#!/usr/bin/env bash
# Makes the VobSub fixtures in tests/data/subtitles/vobsub/ with DVD authoring tools:
#   spumux --nomux (dvdauthor) renders an SRT into DVD subpictures in an MPEG program stream,
#   ffmpeg puts them into Matroska (re-encoded with a known palette, one input per language),
#   mkvextract writes the .idx/.sub pair.
# Pairs made:
#   one.idx/.sub     one language ("en"), three entries, one of them on two lines
#   two.idx/.sub     two languages ("en" index 0, "de" index 1), blocks interleaved in time
#   three.idx/.sub   three languages ("en" 0, "de" 1, "fr" 2)
#   forced.idx/.sub  one language whose third entry is forced; "forced subs: ON"
# Start times match the SRT exactly; end times move by up to one 1024/90 ms step.
#
# Usage: tools/make-vobsub-fixtures.sh            (writes the fixtures above)
#        tools/make-vobsub-fixtures.sh --big N DIR (writes DIR/big.idx/.sub with N entries)
# Needs: dvdauthor, ffmpeg, mkvtoolnix, fonts-dejavu-core.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/tests/data/subtitles/vobsub"
big=0
if [[ ${1:-} == --big ]]; then
    big=${2:?usage: --big N DIR}
    out=${3:?usage: --big N DIR}
fi
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The 16-colour palette written into the index: 0 black, 1 white, then assorted colours.
palette=000000,ffffff,808080,000000,ff0000,00ff00,0000ff,ffff00,ff00ff,00ffff,404040,c0c0c0,800000,008000,000080,808000

# render NAME SRT [force]: NAME.mpg with the SRT's subpictures
render() {
    local name=$1 srt=$2 force=${3:-}
    cat > "$work/$name.xml" <<EOF
<subpictures format="PAL">
  <stream>
    <textsub filename="$srt" characterset="UTF-8" font="DejaVu Sans" fontsize="28.0"
             movie-width="720" movie-height="574" subtitle-fps="25" movie-fps="25" $force/>
  </stream>
</subpictures>
EOF
    spumux --nomux "$work/$name.xml" > "$work/$name.mpg" 2> "$work/$name.log"
}

# pair NAME LANG:MPG...: re-encode each program stream as one subtitle track, extract the pair
pair() {
    local name=$1
    shift
    local inputs=() maps=() meta=() tracks=() i=0
    for track in "$@"; do
        inputs+=(-copyts -palette "$palette" -f mpeg -i "$work/${track#*:}.mpg")
        maps+=(-map "$i:s:0")
        meta+=("-metadata:s:s:$i" "language=${track%%:*}")
        tracks+=("$i:$work/$name.idx")
        i=$((i + 1))
    done
    ffmpeg -v error -y "${inputs[@]}" "${maps[@]}" -c:s dvdsub -palette "$palette" -s 720x576 "${meta[@]}" \
        "$work/$name.mkv"
    mkvextract "$work/$name.mkv" tracks "${tracks[@]}" > /dev/null
    cp "$work/$name.idx" "$work/$name.sub" "$out/"
}

srt() {  # srt FILE (entries as "start|end|text" lines on standard input, text with \n)
    local n=0
    while IFS='|' read -r start end text; do
        n=$((n + 1))
        printf '%d\n%s --> %s\n%b\n\n' "$n" "$start" "$end" "$text"
    done > "$1"
}

if (( big > 0 )); then
    for ((k = 0; k < big; k++)); do
        s=$((1000 + k * 3000))
        printf '%02d:%02d:%02d,%03d|%02d:%02d:%02d,%03d|Entry number %d\\nof the long test file\n' \
            $((s / 3600000)) $((s / 60000 % 60)) $((s / 1000 % 60)) $((s % 1000)) \
            $(((s + 2000) / 3600000)) $(((s + 2000) / 60000 % 60)) $(((s + 2000) / 1000 % 60)) $(((s + 2000) % 1000)) \
            $((k + 1))
    done | srt "$work/big.srt"
    render big "$work/big.srt"
    pair big eng:big
    echo "wrote $out/big.idx and $out/big.sub"
    exit 0
fi

srt "$work/en.srt" <<'EOF'
00:00:01,000|00:00:02,500|Hello, world
00:00:04,000|00:00:05,200|Second entry\non two lines
00:00:07,500|00:00:09,000|Third
EOF
srt "$work/de.srt" <<'EOF'
00:00:01,500|00:00:03,000|Hallo Welt
00:00:06,000|00:00:07,000|Zweiter Eintrag
EOF
srt "$work/plain.srt" <<'EOF'
00:00:01,000|00:00:02,500|Not forced
00:00:04,000|00:00:05,200|Also not forced
EOF
srt "$work/forced.srt" <<'EOF'
00:00:07,000|00:00:08,000|Forced entry
EOF

srt "$work/fr.srt" <<'EOF'
00:00:02,000|00:00:03,500|Bonjour
EOF

render en "$work/en.srt"
render de "$work/de.srt"
render fr "$work/fr.srt"
pair one eng:en
pair two eng:en ger:de
pair three eng:en ger:de fre:fr

# The re-encode drops the forced start-display command, so the forced pair keeps spumux's own
# subpictures: the plain and forced streams are rendered apart, joined as one program stream and
# copied into Matroska as they are. A copied track carries no frame size nor palette, so those
# index lines are added after the header, with "forced subs: ON".
render plain "$work/plain.srt"
render forcedpart "$work/forced.srt" 'force="yes"'
cat "$work/plain.mpg" "$work/forcedpart.mpg" > "$work/joined.mpg"
ffmpeg -v error -y -copyts -f mpeg -i "$work/joined.mpg" -map 0:s:0 -c:s copy -metadata:s:s:0 language=eng \
    "$work/forced.mkv"
mkvextract "$work/forced.mkv" tracks "0:$work/forced.idx" > /dev/null
{
    head -n 1 "$work/forced.idx"
    echo "size: 720x576"
    echo "palette: ${palette//,/, }"
    echo "forced subs: ON"
    tail -n +2 "$work/forced.idx"
} > "$out/forced.idx"
cp "$work/forced.sub" "$out/forced.sub"

ls -l "$out"
