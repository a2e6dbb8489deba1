#!/usr/bin/python3
"""peer_openpyxl WORKBOOK: openpyxl in read-only mode reads every row of the first sheet."""
import sys

import openpyxl


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: peer_openpyxl.py WORKBOOK")
    workbook = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)
    sheet = workbook.worksheets[0]
    rows = 0
    cells = 0
    for row in sheet.iter_rows(values_only=True):
        rows += 1
        cells += sum(1 for value in row if value is not None)
    workbook.close()
    print(f"{rows} rows, {cells} cells", file=sys.stderr)


main()
