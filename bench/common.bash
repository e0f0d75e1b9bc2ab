# Shared by the benchmark scripts (sourced, not run): the table rows bench/run-all collects,
# and a private X server.
#
# A row is one line on standard output:
#   ROW|what|cinelle's figure|the reference's figure|ratio|target|met, not met or -
# Figures carry their unit; a row without a reference or a target has "-" there.

# row WHAT CINELLE REFERENCE RATIO TARGET MET
row() {
    printf 'ROW|%s|%s|%s|%s|%s|%s\n' "$1" "$2" "$3" "$4" "$5" "$6"
}

# compare_row WHAT CINELLE REFERENCE UNIT MAX [DECIMALS]: cinelle / reference, met when at most MAX.
# MAX "-" gives the ratio with no target.
compare_row() {
    local what=$1 ours=$2 theirs=$3 unit=$4 max=$5 decimals=${6:-1}
    if ! awk -v a="$ours" -v b="$theirs" 'BEGIN { exit !(a == a + 0 && b == b + 0 && b > 0) }'; then
        if [ "$max" = - ]; then
            row "$what" "$ours $unit" "$theirs $unit" - - -
        else
            row "$what" "$ours $unit" "$theirs $unit" - "<= $max x" "not met"
        fi
        return
    fi
    local ratio met target
    ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')
    if [ "$max" = - ]; then
        target=-
        met=-
    else
        target="<= $max x"
        met=$(awk -v r="$ratio" -v m="$max" 'BEGIN { print (r <= m ? "met" : "not met") }')
    fi
    row "$what" "$(printf "%.${decimals}f %s" "$ours" "$unit")" "$(printf "%.${decimals}f %s" "$theirs" "$unit")" \
        "$ratio" "$target" "$met"
}

# limit_row WHAT VALUE UNIT OP LIMIT [DECIMALS]: an absolute target (OP is "<", "<=" or ">=").
limit_row() {
    local what=$1 value=$2 unit=$3 op=$4 limit=$5 decimals=${6:-1} met
    met=$(awk -v v="$value" -v l="$limit" -v op="$op" 'BEGIN {
        if (v != v + 0) { print "not met"; exit }
        ok = op == "<" ? v < l : op == "<=" ? v <= l : v >= l
        print (ok ? "met" : "not met") }')
    row "$what" "$(printf "%.${decimals}f %s" "$value" "$unit")" "-" "-" "$op $limit $unit" "$met"
}

# field LINE NAME: the value of NAME=... in a line of bench_launch or of a harness.
field() {
    local word
    for word in $1; do
        if [ "${word%%=*}" = "$2" ]; then
            echo "${word#*=}"
            return
        fi
    done
    echo "?"
}

# The smaller of two numbers, the first when the second is empty.
smaller() {
    if [ -z "${2:-}" ] || awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; then echo "$1"; else echo "$2"; fi
}

# kib_to_mib KIB
kib_to_mib() {
    awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'
}

# start_xvfb NAME: a private 1280x720 X server (no window manager, no compositing manager) in
# DISPLAY, ended by stop_xvfb; its log in $tmp/xvfb.log. The display is a free one of :1 to :9:
# mpv takes a display numbered 10 or more for a remote one and turns X shared memory off (its
# --vo=x11 would then send every frame through the socket), so the references run as on a
# local desktop. The display taken is printed.
bench_xvfb_pid=
start_xvfb() {
    local n
    for n in $(seq 1 9); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
        bench_xvfb_pid=$!
        sleep 1
        if kill -0 "$bench_xvfb_pid" 2>/dev/null; then
            export DISPLAY=":$n"
            echo "$1: private Xvfb on display :$n (local: X shared memory on)"
            return 0
        fi
        bench_xvfb_pid=
    done
    echo "$1: cannot start Xvfb (no free display from :1 to :9)" >&2
    return 1
}
stop_xvfb() {
    [ -n "$bench_xvfb_pid" ] && kill "$bench_xvfb_pid" 2>/dev/null || true
    bench_xvfb_pid=
}

# player_settings [KEY XML-VALUE]...: the settings file of a player that has run before (no
# first-run questions, no version check), with tracing on and the extra keys given.
player_settings() {
    mkdir -p "$XDG_CONFIG_HOME/cinelle"
    {
        printf '<?xml version="1.0" encoding="UTF-8"?>\n'
        printf '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
        printf '<plist version="1.0">\n<dict>\n'
        printf '\t<key>CNLastVersionSeen</key>\n\t<integer>1000000</integer>\n'
        printf '\t<key>CNAskDonation</key>\n\t<false/>\n'
        printf '\t<key>CNNewVersionShouldCheck</key>\n\t<false/>\n'
        printf '\t<key>CNEnableTrace</key>\n\t<true/>\n'
        while [ $# -ge 2 ]; do
            printf '\t<key>%s</key>\n\t%s\n' "$1" "$2"
            shift 2
        done
        printf '</dict>\n</plist>\n'
    } >"$XDG_CONFIG_HOME/cinelle/org.cinelle.player.plist"
}

# Stops the script NAME unless every program given is built: need_built NAME PROGRAM...
need_built() {
    local name=$1 bin
    shift
    for bin; do
        [ -x "$bin" ] || { echo "$name: $bin not built" >&2; exit 1; }
    done
}

# Stops the script NAME unless every tool given is installed: need_tools NAME TOOL...
need_tools() {
    local name=$1 tool
    shift
    for tool; do
        command -v "$tool" >/dev/null || { echo "$name: $tool not installed" >&2; exit 1; }
    done
}
