#!/usr/bin/env bash
# Makes CUPS print receipts into a PDF file, as root on Debian 12 without a service manager:
# starts cupsd if it is not running, and makes the file queue RECEIPTS the default printer.
# Running it again changes nothing. The tests read the printed PDF back with pdftotext.
set -euo pipefail

queue=RECEIPTS
outdir=/tmp/tavo-receipts
outfile=$outdir/receipt.pdf
files_conf=/etc/cups/cups-files.conf
# The generic PDF driver keeps text as text (the cups-pdf queue turns it into outlines).
ppd=lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd

if [ "$(id -u)" -ne 0 ]; then
    # The printing test then skips outside CI.
    echo "start-cups.sh: not root, CUPS left as it is" >&2
    exit 0
fi

# File devices are off by default.
changed=no
if ! grep -Eq '^[[:space:]]*FileDevice[[:space:]]+Yes' "$files_conf"; then
    sed -i -E 's/^[[:space:]]*FileDevice[[:space:]].*$//' "$files_conf"
    echo 'FileDevice Yes' >>"$files_conf"
    changed=yes
fi

# Open to cupsd whichever user it writes the file as.
mkdir -p "$outdir"
chmod 1777 "$outdir"
# cupsd makes a missing output file root-only; made here, every account can read and empty it.
[ -e "$outfile" ] || : >"$outfile"
chmod 0666 "$outfile"

mkdir -p /run/cups
if lpstat -r 2>/dev/null | grep -q 'is running'; then
    if [ "$changed" = yes ]; then
        # Reload the configuration. cupsd keeps no pid file here, and procps may be absent.
        for proc in /proc/[0-9]*; do
            if [ "$(cat "$proc/comm" 2>/dev/null)" = cupsd ]; then
                kill -HUP "${proc#/proc/}"
            fi
        done
        sleep 1
    fi
else
    cupsd
fi

for _ in $(seq 1 60); do
    lpstat -r 2>/dev/null | grep -q 'is running' && break
    sleep 0.5
done
lpstat -r | grep -q 'is running' || { echo "start-cups.sh: cupsd did not start" >&2; exit 1; }

lpadmin -p "$queue" -v "file://$outfile" -E -m "$ppd"
lpadmin -d "$queue"
lpoptions -d "$queue" >/dev/null
cupsenable "$queue"
cupsaccept "$queue"

for _ in $(seq 1 60); do
    lpstat -a "$queue" 2>/dev/null | grep -q 'accepting requests' && break
    sleep 0.5
done
lpstat -a "$queue" | grep -q 'accepting requests' || { echo "start-cups.sh: $queue does not accept jobs" >&2; exit 1; }
echo "printer $queue writes $outfile (default: $(lpstat -d | sed 's/.*: //'))"

# The receipt-printer queues of the printing tests: rolls of 80 and 58 mm, A4, raw.
"$(dirname "$0")/receipt-queues.sh"
