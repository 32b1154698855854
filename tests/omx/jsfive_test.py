#!/usr/bin/env python3
"""jsfive_test.py MIRAB65 MKREGION WORK_DIR: the OMX file of a run read back with jsfive.

jsfive is an HDF5 reader in plain JavaScript that does not use the HDF5 library; it reads a chunk
that was never written as garbage, where the library gives the fill value. The test makes a region
of 580 internal zones and 20 external stations (3 x 3 chunks of 256 x 256 cells per matrix, some
of them without a trip), runs the program with --export, reads the OMX file with jsfive and checks
its attributes, shapes, zone lookup and every cell of every matrix against the school trip table
XY_35A_school_trips.csv.

jsfive is installed with npm into WORK_DIR/npm where it is not there yet (a CI step may put it
there beforehand: npm install --prefix WORK_DIR/npm jsfive@0.4.2). Exit status 0 when every check
passes, 1 when one fails, 77 (skipped) when node, npm or the package cannot be had."""
import csv
import json
import os
import shutil
import subprocess
import sys
import tempfile

JSFIVE = 'jsfive@0.4.2'
SKIP = 77


def main():
    mirab65, mkregion, work = (os.path.abspath(a) for a in sys.argv[1:4])
    node = shutil.which('node')
    if not node:
        print('SKIP: node is not installed')
        return SKIP
    modules = os.path.join(work, 'npm')
    if not os.path.isdir(os.path.join(modules, 'node_modules', 'jsfive')):
        npm = shutil.which('npm')
        if not npm:
            print('SKIP: npm is not installed and jsfive is not in ' + modules)
            return SKIP
        os.makedirs(modules, exist_ok=True)
        got = subprocess.run([npm, 'install', '--no-save', '--no-audit', '--no-fund', '--prefix', modules, JSFIVE],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=300)
        if got.returncode != 0 or not os.path.isdir(os.path.join(modules, 'node_modules', 'jsfive')):
            print('SKIP: npm could not install ' + JSFIVE + ':\n' + got.stdout)
            return SKIP

    internal, stations = 580, 20
    zones = internal + stations
    with tempfile.TemporaryDirectory() as region:
        subprocess.run([mkregion, '--zones', str(internal), '--stations', str(stations), '--refzones', '300',
                        '--seed', '5', region], check=True, stdout=subprocess.DEVNULL)
        run = subprocess.run([mirab65, '--no-check', '--export', 'out', 'RUN.CTL'], cwd=region,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if run.returncode != 0:
            print('FAIL: the run ended with exit status %d: %s' % (run.returncode, run.stderr))
            return 1
        out = os.path.join(region, 'out')
        reader = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'jsfive_read.js')
        read = subprocess.run([node, reader, modules, os.path.join(out, 'XY_35A_school_trips.omx')],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=300)
        if read.returncode != 0:
            print('FAIL: jsfive could not read the file: ' + read.stderr)
            return 1
        omx = json.loads(read.stdout)
        want = {name: [0.0] * (zones * zones) for name in ('grade_school', 'middle_school', 'high_school', 'all_schools')}
        with open(os.path.join(out, 'XY_35A_school_trips.csv'), newline='') as f:
            records = list(csv.DictReader(f))
        for r in records:
            cell = (int(r['origin_zone']) - 1) * zones + int(r['school_zone']) - 1
            want[r['school_type'] + '_school'][cell] += float(r['trips'])
            want['all_schools'][cell] += float(r['trips'])

    failures = []
    if omx['attrs'].get('OMX_VERSION') != '0.2':
        failures.append('OMX_VERSION is %r' % omx['attrs'].get('OMX_VERSION'))
    if omx['attrs'].get('SHAPE') != [zones, zones]:
        failures.append('SHAPE is %r' % omx['attrs'].get('SHAPE'))
    lookup = omx['lookup'].get('zone', {})
    if lookup.get('value') != list(range(1, zones + 1)):
        failures.append('the zone lookup is not 1 to %d' % zones)
    if sorted(omx['data']) != sorted(want):
        failures.append('matrices %r' % sorted(omx['data']))
    for name, cells in want.items():
        got = omx['data'].get(name, {})
        if got.get('shape') != [zones, zones]:
            failures.append('%s: shape %r' % (name, got.get('shape')))
            continue
        wrong = [i for i, (a, b) in enumerate(zip(got['value'], cells)) if a != b]
        if wrong:
            i = wrong[0]
            failures.append('%s: %d cells differ, the first at row %d, column %d: %r where the table has %r' %
                            (name, len(wrong), i // zones, i % zones, got['value'][i], cells[i]))
    if len(records) < 10 or sum(want['all_schools']) == 0:
        failures.append('the region has too few school trips to show anything (%d records)' % len(records))
    # The chunks (the writer's kSparseTile) that no trip falls in: those a reader could get wrong.
    tile = 256
    sides = (zones + tile - 1) // tile
    holding = {(int(r['origin_zone']) - 1) // tile * sides + (int(r['school_zone']) - 1) // tile for r in records}
    if len(holding) == sides * sides:
        failures.append('every chunk holds a trip: the region shows no chunk stored as zero')
    for f in failures:
        print('FAIL: ' + f)
    if not failures:
        print('OK: %d matrices of %d x %d zones read by jsfive, %d school trip records' %
              (len(want), zones, zones, len(records)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
