#!/usr/bin/python3
"""Prints the sheets of a workbook as JSON, read by a reader that shares no code with
tavo: xlrd for .xls, openpyxl for .xlsx.

    read_workbook.py xlrd|openpyxl FILE

Text cells are strings, empty cells null, a number cell {"value": text, "number": its
value, "format": its number format}, any other cell {"value": text}. For .xls the
output also tells whether the EXTSST record (the string index that Excel uses and the
readers ignore) points at the start of every bucket's first string."""

import json
import struct
import sys


def check_extsst(path):
    from xlrd import compdoc
    with open(path, 'rb') as f:
        doc = compdoc.CompDoc(f.read(), logfile=sys.stderr)
    stream = doc.get_named_stream('Workbook')
    pos = 0
    records = []
    while pos + 4 <= len(stream):
        rtype, size = struct.unpack_from('<HH', stream, pos)
        records.append((rtype, pos, stream[pos + 4:pos + 4 + size]))
        pos += 4 + size
        if rtype == 0x000A:  # the globals end here
            break
    sst = [i for i, r in enumerate(records) if r[0] == 0x00FC]
    ext = [r for r in records if r[0] == 0x00FF]
    if len(sst) != 1 or len(ext) != 1:
        return 'SST or EXTSST missing'
    i = sst[0]
    chain = [records[i]]
    while i + 1 < len(records) and records[i + 1][0] == 0x003C:
        i += 1
        chain.append(records[i])
    unique = struct.unpack_from('<I', chain[0][2], 4)[0]
    starts = []  # (stream position, offset in its record) of every string
    rec, off = 0, 8
    for _ in range(unique):
        if off >= len(chain[rec][2]):
            rec, off = rec + 1, 0
        starts.append((chain[rec][1] + 4 + off, 4 + off))
        cch, flags = struct.unpack_from('<HB', chain[rec][2], off)
        off += 3
        left = cch
        while True:
            width = 2 if flags & 1 else 1
            take = min(left, (len(chain[rec][2]) - off) // width)
            off += take * width
            left -= take
            if left == 0:
                break
            rec, off = rec + 1, 0
            flags = chain[rec][2][0]
            off = 1
    data = ext[0][2]
    dsst = struct.unpack_from('<H', data, 0)[0]
    buckets = (len(data) - 2) // 8
    if dsst < 8 or buckets != (unique + dsst - 1) // dsst:
        return 'EXTSST has %d buckets of %d for %d strings' % (buckets, dsst, unique)
    for b in range(buckets):
        ib, cb = struct.unpack_from('<IH', data, 2 + 8 * b)
        if (ib, cb) != starts[b * dsst]:
            return 'EXTSST bucket %d points at %r, not %r' % (b, (ib, cb), starts[b * dsst])
    return 'ok'


def main():
    reader, path = sys.argv[1], sys.argv[2]
    sheets = []
    out = {}
    if reader == 'xlrd':
        import xlrd
        book = xlrd.open_workbook(path, logfile=sys.stderr, formatting_info=True)
        for sh in book.sheets():
            rows = []
            for r in range(sh.nrows):
                row = []
                for c in range(sh.ncols):
                    cell = sh.cell(r, c)
                    if cell.ctype == xlrd.XL_CELL_TEXT:
                        row.append(cell.value)
                    elif cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                        row.append(None)
                    elif cell.ctype == xlrd.XL_CELL_NUMBER:
                        key = book.xf_list[cell.xf_index].format_key
                        row.append({'value': str(cell.value), 'number': cell.value,
                                    'format': book.format_map[key].format_str})
                    else:
                        row.append({'value': str(cell.value)})
                rows.append(row)
            sheets.append({'name': sh.name, 'rows': rows})
        out['extsst'] = check_extsst(path)
    elif reader == 'openpyxl':
        import openpyxl
        # A file object, since openpyxl judges a file name by its suffix.
        book = openpyxl.load_workbook(open(path, 'rb'), read_only=True)
        for ws in book.worksheets:
            rows = []
            for cells in ws.iter_rows():
                row = []
                for cell in cells:
                    v = cell.value
                    if v is None or isinstance(v, str):
                        row.append(v)
                    elif isinstance(v, (int, float)) and not isinstance(v, bool):
                        row.append({'value': str(v), 'number': float(v), 'format': cell.number_format})
                    else:
                        row.append({'value': str(v)})
                rows.append(row)
            sheets.append({'name': ws.title, 'rows': rows})
    else:
        sys.exit('unknown reader ' + reader)
    out['sheets'] = sheets
    json.dump(out, sys.stdout)


main()
