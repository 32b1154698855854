#!/usr/bin/env python3
"""compare_outputs.py EXPECTED ACTUAL: compares what two runs of mirab65 on the same region wrote.

Each directory holds the files one run wrote, plus stdout.txt (its console, lines ending with LF)
and exit.txt (its exit status). Every file must be in both and equal byte for byte, with one
exception: the clock line of the report's title page (in GEN*.OUT, the 19th line counting the
first line that starts with a form feed as the 1st), which holds the time of the run.
Every line of a written file must end with CR LF, with a single CR.
Prints one line per difference and exits 1 when there is any, 0 otherwise.
"""
import os
import sys

CONSOLE_FILES = {'stdout.txt', 'exit.txt'}
BINARY_FILES = {'HH.TEM'}  # a work file of single-precision records, not lines
IGNORED = {'README.md'}


def clock_line(lines):
    """Index of the title page's clock line, or None when there is no title page."""
    for i, line in enumerate(lines):
        if line.startswith(b'\f'):
            return i + 18
    return None


def first_difference(name, a, b):
    """Describes the first line where a and b differ (None when they are equal)."""
    la, lb = a.split(b'\n'), b.split(b'\n')
    skip = clock_line(la) if name.startswith('GEN') and name.endswith('.OUT') else None
    for i in range(max(len(la), len(lb))):
        if i == skip:
            continue
        x = la[i] if i < len(la) else None
        y = lb[i] if i < len(lb) else None
        if x != y:
            return 'line %d: expected %r, got %r' % (i + 1, x, y)
    return None


def line_end_fault(data):
    if data.count(b'\n') != data.count(b'\r\n'):
        return 'a line ends without CR LF'
    if b'\r\r' in data:
        return 'a doubled CR'
    if data and not data.endswith(b'\r\n'):
        return 'the last line has no line end'
    return None


def files(d):
    return {n for n in os.listdir(d) if os.path.isfile(os.path.join(d, n)) and n not in IGNORED}


def compare(expected, actual):
    problems = []
    want, got = files(expected), files(actual)
    for name in sorted(want | got):
        if name not in got:
            problems.append('%s: missing' % name)
            continue
        if name not in want:
            problems.append('%s: not expected' % name)
            continue
        with open(os.path.join(expected, name), 'rb') as f:
            a = f.read()
        with open(os.path.join(actual, name), 'rb') as f:
            b = f.read()
        if name not in CONSOLE_FILES | BINARY_FILES:
            fault = line_end_fault(b)
            if fault:
                problems.append('%s: %s' % (name, fault))
        if name in BINARY_FILES:
            if a != b:
                problems.append('%s: differs' % name)
            continue
        diff = first_difference(name, a, b)
        if diff:
            problems.append('%s: differs at %s' % (name, diff))
    return problems


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip())
        return 2
    problems = compare(argv[1], argv[2])
    for p in problems:
        print('  ' + p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
