#!/usr/bin/env python3
"""legacy_files_test.py MIRAB65 SOURCE_DIR WORK_DIR: each alternative's legacy files in the export
directory, read back with json and hashlib.

Runs the program on copies of examples/region (alternatives XY 35A and XY 40B of one area): both
with --export, both without it, the first alone with --export, and both again with --export once
the second's school file is gone, so that the second stops. Checks that the export directory keeps
each completed alternative's legacy files under legacy/AREA_YRALT/: the second's equal byte for
byte to what the run left in its working directory, the first's equal to those of the run of it
alone (the report's clock lines aside), which the second's replaced in the working directory;
that the working directory's files are those of the run without --export; that manifest.json
lists every one once with its size and SHA-256; and that the alternative that stops leaves none,
nor any of the earlier run's, nor a temporary file a killed run left, while a file of the user's
in a legacy folder stays.

Exit status 0 when every check passes, 1 when one fails."""
import hashlib
import json
import os
import shutil
import subprocess
import sys

NAMES = ['PRODS.XY', 'ATTRS.XY', 'PBSCH.XY', 'A1DECK.XY', 'GENXY.OUT', 'SCHOOLXY.ERR', 'hhcellsXY.txt']

USER_FILE = 'my notes.txt'
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
    return ok


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def without_clock(data):
    """The report without the lines of its title page that hold the clock and the build."""
    lines = data.split(b'\n')
    for i, line in enumerate(lines):
        if line.startswith(b'\f'):
            skip = set(range(i + 6, i + 15)) | {i + 18}
            return [l for k, l in enumerate(lines) if k not in skip]
    return lines


def same_file(a, b, name):
    if name == 'GENXY.OUT':
        return without_clock(read(a)) == without_clock(read(b))
    return read(a) == read(b)


def run(binary, directory, *args):
    return subprocess.run([binary] + list(args), cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=120, check=False)


def files_under(root):
    out = set()
    for folder, _, names in os.walk(root):
        for name in names:
            out.add(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, '/'))
    return out


def check_manifest(out):
    """Every file under legacy/ listed once in manifest.json with its size and digest; the legacy
    files listed, by folder."""
    with open(os.path.join(out, 'manifest.json'), encoding='utf-8') as f:
        manifest = json.load(f)
    listed = {}
    for entry in manifest['files']:
        path = entry['path']
        check(path not in listed, 'manifest.json lists %s twice' % path)
        listed[path] = entry
    on_disk = {p for p in files_under(out) if p.startswith('legacy/') and not p.endswith('/' + USER_FILE)}
    legacy = {p for p in listed if p.startswith('legacy/')}
    check(on_disk == legacy, 'legacy files on disk %r, listed %r' % (sorted(on_disk), sorted(legacy)))
    for path in legacy & on_disk:
        data = read(os.path.join(out, path))
        check(listed[path]['bytes'] == len(data), '%s: manifest.json says %d bytes, the file has %d'
              % (path, listed[path]['bytes'], len(data)))
        check(listed[path]['sha256'] == hashlib.sha256(data).hexdigest(), '%s: manifest.json has another SHA-256' % path)
    folders = {}
    for path in legacy:
        _, folder, name = path.split('/')
        folders.setdefault(folder, set()).add(name)
    return folders


def prepare(source, work, name):
    directory = os.path.join(work, name)
    shutil.copytree(os.path.join(source, 'examples', 'region'), directory)
    return directory


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    binary, source, work = (os.path.abspath(a) for a in sys.argv[1:])
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    both, plain, first, stopped = (prepare(source, work, n) for n in ('both', 'plain', 'first', 'stopped'))
    with open(os.path.join(both, 'RUN.CTL'), encoding='ascii', newline='') as f:
        control = f.read().split('\n')
    with open(os.path.join(first, 'FIRST.CTL'), 'w', encoding='ascii', newline='') as f:
        f.write('\n'.join(control[:6] + ['99', '']))
    for directory, args in ((both, ['--export', 'out', 'RUN.CTL']), (plain, ['RUN.CTL']),
                            (first, ['--export', 'out', 'FIRST.CTL']), (stopped, ['--export', 'out', 'RUN.CTL'])):
        r = run(binary, directory, *args)
        if r.returncode != 0:
            print('FAILED: mirab65 %s in %s ended with status %d: %s' % (' '.join(args), directory, r.returncode,
                                                                        r.stderr.decode()))
            return 1

    # Both alternatives' files, each as it was at its alternative's end.
    out = os.path.join(both, 'out')
    folders = check_manifest(out)
    check(folders == {'XY_35A': set(NAMES), 'XY_40B': set(NAMES)}, 'the legacy folders hold %r' % folders)
    for name in NAMES:
        kept_first = os.path.join(out, 'legacy', 'XY_35A', name)
        kept_second = os.path.join(out, 'legacy', 'XY_40B', name)
        if not (os.path.exists(kept_first) and os.path.exists(kept_second)):
            continue
        check(read(kept_second) == read(os.path.join(both, name)),
              '%s of XY 40B differs from the one the run left in its working directory' % name)
        check(read(os.path.join(first, 'out', 'legacy', 'XY_35A', name)) == read(os.path.join(first, name)),
              '%s of XY 35A run alone differs from the one it left in its working directory' % name)
        check(same_file(kept_first, os.path.join(first, name), name),
              '%s of XY 35A differs from that of the run of XY 35A alone' % name)
        check(same_file(os.path.join(both, name), os.path.join(plain, name), name),
              '%s in the working directory differs from that of the run without --export' % name)
    check(read(os.path.join(out, 'legacy', 'XY_35A', 'PRODS.XY')) != read(os.path.join(out, 'legacy', 'XY_40B', 'PRODS.XY')),
          'XY 35A and XY 40B kept the same PRODS.XY: the example\'s alternatives differ')

    # The rerun whose second alternative stops: none of its files, neither new nor the earlier run's
    # nor the part of one that a killed run left; a file of the user's in a legacy folder stays.
    os.remove(os.path.join(stopped, 'SCHOOL.40B'))
    legacy = os.path.join(stopped, 'out', 'legacy')
    with open(os.path.join(legacy, 'XY_40B', '.mirab65-tmp-20270101T000000Z-0-PRODS.XY'), 'wb') as f:
        f.write(b'part of a file')
    with open(os.path.join(legacy, 'XY_35A', USER_FILE), 'wb') as f:
        f.write(b'kept by hand')
    r = run(binary, stopped, '--export', 'out', 'RUN.CTL')
    check(r.returncode == 2, 'the run without SCHOOL.40B ended with status %d, not 2' % r.returncode)
    folders = check_manifest(os.path.join(stopped, 'out'))
    check(folders == {'XY_35A': set(NAMES)}, 'after XY 40B stopped, the legacy folders hold %r' % folders)
    check(not os.path.exists(os.path.join(legacy, 'XY_40B')), 'the folder of XY 40B stays')
    check(read(os.path.join(legacy, 'XY_35A', USER_FILE)) == b'kept by hand', 'the user\'s file in a legacy folder changed')

    if failures:
        for f in failures:
            print('FAILED: ' + f)
        return 1
    print('passed: the legacy files of both alternatives, the first alone and a run that stops')
    return 0


if __name__ == '__main__':
    sys.exit(main())
