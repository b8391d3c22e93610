#!/usr/bin/python3
"""Appends invoice records to a Visual FoxPro table with python3-dbf, as the accounting
program does while the table export reads the table: another process writing the same file.

    /usr/bin/python3 append_invoices.py TABLE DONE_FILE

Each line read from stdin, "COUNT DELETED_EVERY", opens TABLE (created when missing), appends
COUNT records, marks every DELETED_EVERY-th record number deleted (0: none), closes the table
and then writes the table's record count to DONE_FILE (replaced in one step), so that the
caller knows the records are on disk. Record n has ID n, CISLO "F<n>" and fixed other values.
The helper ends when stdin does.
"""

import datetime
import os
import sys

import dbf

FIELDS = ('ID N(10,0); CISLO C(20); VARSYM C(20); DATUM D; DATSPLAT D; DATLIKV D; '
          'KCCELKEM N(15,2); KCLIKV N(15,2); CMCELKEM N(15,2); ICO C(12); DIC C(14)')


def append(path, count, deleted_every):
    if os.path.exists(path):
        table = dbf.Table(path)
    else:
        table = dbf.Table(path, FIELDS, dbf_type='vfp', codepage='cp1250')
    table.open(dbf.READ_WRITE)
    try:
        for _ in range(count):
            n = len(table) + 1
            table.append((n, 'F%d' % n, str(2017000 + n), datetime.date(2017, 4, 11), None, None,
                          1000 + n / 4, 0.0, None, '25596641', 'CZ25596641'))
            if deleted_every and n % deleted_every == 0:
                dbf.delete(table[-1])
        total = len(table)
    finally:
        table.close()
    return total


def main():
    path, done = sys.argv[1], sys.argv[2]
    for line in sys.stdin:
        count, deleted_every = (int(word) for word in line.split())
        total = append(path, count, deleted_every)
        with open(done + '.tmp', 'w') as out:
            out.write('%d\n' % total)
        os.replace(done + '.tmp', done)


if __name__ == '__main__':
    main()
