#!/usr/bin/python3
"""Shares of perf samples by process, module and function, for bench/compare_windows_build.sh.

    perf script -F comm,ip,sym,dso | perf_shares.py [PE_FILE ...]

perf names the functions of Linux programs and libraries itself. Code of Windows programs and
DLLs under Wine it sees as anonymous memory; each PE_FILE given (an unstripped zered.exe,
libmariadb.dll) is placed at its preferred image base, where Wine maps it when the addresses
are free, and its samples are named from its own symbol table (x86_64-w64-mingw32-nm).
Windows DLLs of Wine itself keep perf's module name and stay without function names.
"""

import bisect
import collections
import os
import re
import subprocess
import sys

LINE = re.compile(r'^\s*(.+?)\s+([0-9a-f]+)\s+(.*?)\s+\((.*)\)\s*$')
SYMBOL = re.compile(r'^([0-9a-fA-F]+) [tT] (.*)$')
TOP_PROCESSES = 4
TOP_MODULES = 10
TOP_FUNCTIONS = 20


class PeFile:
    def __init__(self, path):
        self.name = os.path.basename(path)
        dump = subprocess.run(['x86_64-w64-mingw32-objdump', '-p', path], capture_output=True,
                              text=True, check=True).stdout
        base = int(re.search(r'^ImageBase\s+([0-9a-fA-F]+)', dump, re.M).group(1), 16)
        size = int(re.search(r'^SizeOfImage\s+([0-9a-fA-F]+)', dump, re.M).group(1), 16)
        self.start, self.end = base, base + size
        symbols = []
        names = subprocess.run(['x86_64-w64-mingw32-nm', '-n', '-C', path], capture_output=True,
                               text=True, check=True).stdout
        for line in names.splitlines():
            match = SYMBOL.match(line)
            if match:
                symbols.append((int(match.group(1), 16), match.group(2)))
        symbols.sort()
        self.addresses = [address for address, _ in symbols]
        self.names = [name for _, name in symbols]

    def function(self, ip):
        i = bisect.bisect_right(self.addresses, ip) - 1
        return self.names[i] if i >= 0 else '?'


def main():
    pe_files = [PeFile(path) for path in sys.argv[1:] if os.path.exists(path)]
    processes = collections.Counter()
    samples = []
    for line in sys.stdin:
        match = LINE.match(line)
        if not match:
            continue
        comm, ip, symbol, dso = match.groups()
        processes[comm] += 1
        samples.append((comm, int(ip, 16), symbol, dso))
    total = sum(processes.values())
    if total == 0:
        print('no samples')
        return
    print('samples: %d; by process: %s' % (total, ', '.join(
        '%s %.1f%%' % (comm, 100.0 * n / total) for comm, n in processes.most_common(TOP_PROCESSES))))
    program = processes.most_common(1)[0][0]
    modules = collections.Counter()
    functions = collections.Counter()
    own = 0
    for comm, ip, symbol, dso in samples:
        if comm != program:
            continue
        own += 1
        pe = next((p for p in pe_files if p.start <= ip < p.end), None)
        if pe is not None:
            modules[pe.name] += 1
            functions['%s  (%s)' % (pe.function(ip), pe.name)] += 1
            continue
        module = os.path.basename(dso) if dso not in ('[unknown]', '') else 'unknown'
        modules[module] += 1
        if symbol not in ('[unknown]', ''):
            functions['%s  (%s)' % (symbol, module)] += 1
    print('%s, %d samples, by module:' % (program, own))
    for module, n in modules.most_common(TOP_MODULES):
        print('  %5.1f%%  %s' % (100.0 * n / own, module))
    print('%s, by function:' % program)
    for function, n in functions.most_common(TOP_FUNCTIONS):
        print('  %5.1f%%  %s' % (100.0 * n / own, function[:110]))


if __name__ == '__main__':
    main()
