# Writes a generated subtitle file of N entries (awk -v format=srt|microdvd|tmplayer -v n=N).
# Entry i starts at i * 2.4 s and lasts 1.8 s; two lines of ordinary text, some in italics.
function stamp(ms,    h, m, s) {
    h = int(ms / 3600000); ms -= h * 3600000
    m = int(ms / 60000); ms -= m * 60000
    s = int(ms / 1000); ms -= s * 1000
    return sprintf("%02d:%02d:%02d,%03d", h, m, s, ms)
}
BEGIN {
    for (i = 1; i <= n; i++) {
        start = i * 2400; end = start + 1800
        first = sprintf("This is line %d of the dialogue, spoken", i)
        second = (i % 5 == 0) ? sprintf("<i>and its answer, number %d.</i>", i) : sprintf("and its answer, number %d.", i)
        if (format == "srt") {
            printf "%d\n%s --> %s\n%s\n%s\n\n", i, stamp(start), stamp(end), first, second
        } else if (format == "microdvd") {
            printf "{%d}{%d}%s|%s\n", int(start * 25 / 1000), int(end * 25 / 1000), first, second
        } else {
            t = stamp(start); printf "%s:%s|%s\n", substr(t, 1, 8), first, second
        }
    }
}
