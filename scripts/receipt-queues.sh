#!/usr/bin/env bash
# Makes the receipt-printer queues the printing tests use, as root with cupsd running
# (scripts/start-cups.sh): file queues whose PPD, derived from the generic PDF one, offers
# only an 80 mm roll, only a 58 mm roll, only A4, or both rolls (80 mm the default), and a
# raw queue that sends its bytes to a local port. None of them becomes the default printer. Running it again changes nothing.
set -euo pipefail

outdir=/tmp/tavo-roll-receipts
ppddir=/tmp/tavo-roll-ppds
generic=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd

if [ "$(id -u)" -ne 0 ]; then
    echo "receipt-queues.sh: not root, no queues made" >&2
    exit 0
fi
lpstat -r 2>/dev/null | grep -q 'is running' || { echo "receipt-queues.sh: cupsd is not running" >&2; exit 1; }
[ -r "$generic" ] || { echo "receipt-queues.sh: $generic is missing (package cups-filters)" >&2; exit 1; }

mkdir -p "$outdir" "$ppddir"
chmod 1777 "$outdir"
# cupsd makes a missing output file root's, mode 600: no other account could read or empty
# it, nor remove it from the sticky folder. One that is there keeps its mode when a job
# overwrites it, so the files are made here, open to every account that runs the tests.
for f in roll80 roll58 sheet-a4 roll80-any roll80-58 stopped rejecting kitchen-noodle kitchen-soup; do
    [ -e "$outdir/$f.pdf" ] || : >"$outdir/$f.pdf"
    chmod 0666 "$outdir/$f.pdf"
done

# ppd NAME CUSTOM SIZE...: the generic PDF PPD with only the page sizes given, each
# "KEY:WIDTH LENGTH:LEFT BOTTOM RIGHT TOP" in points, the first the default; with CUSTOM
# "WIDTH LEFT RIGHT" it also takes pages of that width and any length, as roll printers
# whose driver cuts after the content do.
ppd() {
    local name=$1 custom=$2
    shift 2
    local sizes
    sizes=$(printf '%s;' "$@")
    awk -v sizes="${sizes%;}" -v nick="$name" -v custom="$custom" '
        BEGIN {
            n = split(sizes, list, ";")
            for (i = 1; i <= n; i++) {
                split(list[i], f, ":")
                key[i] = f[1]; dim[i] = f[2]; area[i] = f[3]
            }
        }
        function each(what, value,    i) {
            for (i = 1; i <= n; i++)
                print "*" what " " key[i] "/" key[i] ": \"" (value == "dim" ? dim[i] : value == "area" ? area[i] : "") "\""
        }
        /^\*(PageSize|PageRegion|ImageableArea|PaperDimension) / { next }
        /^\*DefaultImageableArea:/ && custom != "" {
            split(custom, c, " ")
            print "*VariablePaperSize: True"
            print "*MaxMediaWidth: \"" c[1] "\""
            print "*MaxMediaHeight: \"14173\""
            print "*HWMargins: " c[2] " 0 " c[3] " 0"
            print "*CustomPageSize True: \"\""
            print "*ParamCustomPageSize Width: 1 points 100 " c[1]
            print "*ParamCustomPageSize Height: 2 points 100 14173"
            print "*ParamCustomPageSize WidthOffset: 3 points 0 0"
            print "*ParamCustomPageSize HeightOffset: 4 points 0 0"
            print "*ParamCustomPageSize Orientation: 5 int 0 0"
        }
        /^\*DefaultPageSize:/ { print "*DefaultPageSize: " key[1]; each("PageSize", ""); next }
        /^\*DefaultPageRegion:/ { print "*DefaultPageRegion: " key[1]; each("PageRegion", ""); next }
        /^\*DefaultImageableArea:/ { print "*DefaultImageableArea: " key[1]; each("ImageableArea", "area"); next }
        /^\*DefaultPaperDimension:/ { print "*DefaultPaperDimension: " key[1]; each("PaperDimension", "dim"); next }
        /^\*(NickName|ShortNickName|ModelName):/ { sub(/"[^"]*"/, "\"" nick "\"") }
        { print }
    ' "$generic" >"$ppddir/$name.ppd"
}

# Rolls 297 mm long; printable 72 mm of 80 and 48 mm of 58, as thermal printers have them.
roll80="X80MMY297MM:226.77 841.89:11.34 0 215.43 841.89"
roll58="X58MMY297MM:164.41 841.89:14.17 0 150.24 841.89"
ppd "tavo Roll 80" "" "$roll80"
ppd "tavo Roll 58" "" "$roll58"
ppd "tavo Sheet A4" "" "A4:595 842:18 36 577 806"
ppd "tavo Roll 80 any length" "226.77 11.34 11.34" "$roll80"
# A driver for both widths, 80 mm by default, its roll in whole points as many drivers give
# it (CUPS then names it custom_80.08x297.04mm).
ppd "tavo Roll 80 or 58" "" "X80MMY297MM:227 842:11.34 0 215.66 842" "$roll58"

queue() {
    local name=$1 uri=$2
    shift 2
    lpadmin -p "$name" -v "$uri" -E "$@"
    cupsenable "$name"
    cupsaccept "$name"
}
queue TAVO_ROLL80 "file://$outdir/roll80.pdf" -P "$ppddir/tavo Roll 80.ppd"
queue TAVO_ROLL58 "file://$outdir/roll58.pdf" -P "$ppddir/tavo Roll 58.ppd"
queue TAVO_SHEET_A4 "file://$outdir/sheet-a4.pdf" -P "$ppddir/tavo Sheet A4.ppd"
queue TAVO_ROLL80_ANY "file://$outdir/roll80-any.pdf" -P "$ppddir/tavo Roll 80 any length.ppd"
queue TAVO_ROLL80_58 "file://$outdir/roll80-58.pdf" -P "$ppddir/tavo Roll 80 or 58.ppd"
# A raw queue as a network thermal printer is one: no driver, the bytes go as they were sent
# to port 9191 here, where the test listens (CUPS writes nothing into a file for a raw queue).
queue TAVO_RAW "socket://127.0.0.1:9191" -m raw 2>/dev/null

# Two kitchen stations on 80 mm rolls, which the kitchen tests stop and start again.
queue TAVO_KITCHEN_NOODLE "file://$outdir/kitchen-noodle.pdf" -P "$ppddir/tavo Roll 80 any length.ppd"
queue TAVO_KITCHEN_SOUP "file://$outdir/kitchen-soup.pdf" -P "$ppddir/tavo Roll 80 any length.ppd"

# A stopped printer, as one out of paper is: it holds jobs and prints none.
queue TAVO_STOPPED "file://$outdir/stopped.pdf" -P "$ppddir/tavo Roll 80.ppd"
cupsdisable -r "paper out" TAVO_STOPPED
# One that refuses jobs, as one taken out of service is.
queue TAVO_REJECTING "file://$outdir/rejecting.pdf" -P "$ppddir/tavo Roll 80.ppd"
cupsreject -r "out of service" TAVO_REJECTING

for q in TAVO_ROLL80 TAVO_ROLL58 TAVO_ROLL80_ANY TAVO_ROLL80_58 TAVO_SHEET_A4 TAVO_RAW TAVO_STOPPED TAVO_KITCHEN_NOODLE TAVO_KITCHEN_SOUP; do
    for _ in $(seq 1 60); do
        lpstat -a "$q" 2>/dev/null | grep -q 'accepting requests' && break
        sleep 0.5
    done
    lpstat -a "$q" | grep -q 'accepting requests' || { echo "receipt-queues.sh: $q does not accept jobs" >&2; exit 1; }
done
echo "receipt queues TAVO_ROLL80 TAVO_ROLL58 TAVO_ROLL80_ANY TAVO_ROLL80_58 TAVO_SHEET_A4 TAVO_RAW TAVO_KITCHEN_NOODLE TAVO_KITCHEN_SOUP (and TAVO_STOPPED, TAVO_REJECTING) write into $outdir"
