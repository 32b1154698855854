#!/usr/bin/env python3
"""compare-builds.py BASE NEW [SCRATCH]: runs two builds of mirab65 on the same regions and compares.

Regions of several sizes and seeds are made with build/mkregion (beside this script's tree, or
MKREGION). Each region is run as it is, with --no-check, and once for each input file with a line
of that file deleted (the first data line, the middle line and the last line), so that runs stop
at every step that reads a file. Every file in the run directory, stdout, stderr and the exit
status must be equal byte for byte, except the lines of the report's title page that hold the
clock and the build (as the golden check masks them). Prints one line per difference; exits 1
when there is any.

SIZES (default "50 300 2000") and SEEDS (default "3 8") choose the regions.
"""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def title_mask(lines):
    for i, line in enumerate(lines):
        if line.startswith(b'\f'):
            return set(range(i + 6, i + 15)) | {i + 18}
    return set()


def same_file(name, a, b):
    if filecmp.cmp(a, b, shallow=False):
        return True
    if not (name.startswith('GEN') and name.endswith('.OUT')):
        return False
    la, lb = open(a, 'rb').read().split(b'\n'), open(b, 'rb').read().split(b'\n')
    if len(la) != len(lb):
        return False
    skip = title_mask(la)
    return all(x == y for i, (x, y) in enumerate(zip(la, lb)) if i not in skip)


def run(binary, region, args, edit, where):
    shutil.copytree(region, where)
    if edit:
        name, index = edit
        path = os.path.join(where, name)
        lines = open(path, 'rb').read().split(b'\n')
        del lines[index]
        open(path, 'wb').write(b'\n'.join(lines))
    r = subprocess.run([binary] + args, cwd=where, capture_output=True, timeout=600)
    for name, data in (('stdout.txt', r.stdout), ('stderr.txt', r.stderr), ('exit.txt', b'%d\n' % r.returncode)):
        open(os.path.join(where, '_' + name), 'wb').write(data)
    return r.returncode


def compare(a, b):
    problems = []
    names_a, names_b = set(os.listdir(a)), set(os.listdir(b))
    for name in sorted(names_a | names_b):
        if name not in names_a or name not in names_b:
            problems.append('%s: only in %s' % (name, 'base' if name in names_a else 'new'))
        elif not same_file(name, os.path.join(a, name), os.path.join(b, name)):
            problems.append('%s: differs' % name)
    return problems


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip())
        return 2
    base, new = (os.path.abspath(p) for p in sys.argv[1:3])
    scratch = tempfile.mkdtemp(prefix='compare-', dir=sys.argv[3] if len(sys.argv) > 3 else None)
    mkregion = os.environ.get('MKREGION', os.path.join(ROOT, 'build', 'mkregion'))
    sizes = [int(s) for s in os.environ.get('SIZES', '50 300 2000').split()]
    seeds = [int(s) for s in os.environ.get('SEEDS', '3 8').split()]
    bad = runs = 0
    stops = {}
    try:
        for zones in sizes:
            for seed in seeds:
                region = os.path.join(scratch, 'region-%d-%d' % (zones, seed))
                subprocess.run([mkregion, '--zones', str(zones), '--stations', str(min(200, zones // 5)), '--refzones',
                                str(min(4000, zones)), '--seed', str(seed), region], check=True, capture_output=True)
                cases = [([], None, 'RUN.CTL'), (['--no-check'], None, '--no-check')]
                for name in sorted(os.listdir(region)):
                    count = len(open(os.path.join(region, name), 'rb').read().split(b'\n'))
                    for index in sorted({1, count // 2, count - 2}):
                        if 0 <= index < count:
                            cases.append(([], (name, index), '%s without line %d' % (name, index + 1)))
                for args, edit, label in cases:
                    a, b = os.path.join(scratch, 'a'), os.path.join(scratch, 'b')
                    shutil.rmtree(a, ignore_errors=True)
                    shutil.rmtree(b, ignore_errors=True)
                    status = run(base, region, args + ['RUN.CTL'], edit, a)
                    run(new, region, args + ['RUN.CTL'], edit, b)
                    runs += 1
                    stops[status] = stops.get(status, 0) + 1
                    for p in compare(a, b):
                        print('%d zones, seed %d, %s: %s' % (zones, seed, label, p))
                        bad += 1
        print('%d runs compared (exit statuses %s), %d differences' %
              (runs, ', '.join('%d: %d' % kv for kv in sorted(stops.items())), bad))
        return 1 if bad else 0
    finally:
        shutil.rmtree(scratch)


if __name__ == '__main__':
    sys.exit(main())
