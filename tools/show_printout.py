#!/usr/bin/env python3
"""Shows a print file as the printer would lay it out: one block per sheet,
rows numbered, overprinting applied, control bytes as <nn>.

    tools/show_printout.py printing/testdata/annex_empty.prn
"""
import sys


def sheets(data):
    out = [[[]]]
    col = 0
    for b in data:
        sheet = out[-1]
        if b == 12:
            out.append([[]])
            col = 0
        elif b == 10:
            sheet.append([])
            col = 0
        elif b == 13:
            col = 0
        else:
            row = sheet[-1]
            cell = "<%02d>" % b if b < 32 else bytes([b]).decode("cp860")
            while len(row) <= col:
                row.append(" ")
            if cell != " " or row[col] == " ":
                row[col] = cell if b >= 32 else (row[col].strip() + cell if row[col] != " " else cell)
            if b >= 32:
                col += 1
    return out


def main():
    data = open(sys.argv[1], "rb").read()
    for n, sheet in enumerate(sheets(data), 1):
        print("=" * 20, "sheet", n)
        for r, row in enumerate(sheet):
            print("%2d|%s" % (r, "".join(row).rstrip()))


if __name__ == "__main__":
    main()
