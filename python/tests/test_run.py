"""mirab65.run against the command-line run of the same region: every file, the console, the exit
status; each table against its legacy file and against the CSV exports; stops and strict runs;
the checker; the floating-point mode of the calling thread; eight runs at once."""
import json
import os
import threading

import numpy as np
import pandas as pd
import pytest

import mirab65
from conftest import EXAMPLE, assert_same_files, copy_region, make_region, run_program

CODES = ['hbw', 'hbsh', 'hbsr', 'hbsch', 'hbunv', 'hbo', 'nhbw', 'nhbo', 'airp', '4tire', 'su', 'comb']
EXPORT_STAMPED = ('manifest.json', 'summary.html')


def both_runs(binary, source, scratch, *args, **kwargs):
    """The same region run by the program and by the package, each in its own copy."""
    cli = copy_region(source, os.path.join(scratch, 'cli'))
    py = copy_region(source, os.path.join(scratch, 'py'))
    status, out, err = run_program(binary, cli, *args)
    try:
        run = mirab65.run(py, **kwargs)
    except mirab65.RunStopped as e:
        run = e.run
    return cli, py, (status, out, err), run


def assert_same_exports(a, b):
    # The summaries carry the run's id, and a GeoPackage (an SQLite file) the time it was written.
    assert_same_files(a, b, ignore=EXPORT_STAMPED + tuple(n for n in os.listdir(a) if n.endswith(('_summary.json', '.gpkg'))))
    for name in os.listdir(a):
        if name.endswith('_summary.json'):
            ja, jb = (json.load(open(os.path.join(d, name))) for d in (a, b))
            ja.pop('run_id'), jb.pop('run_id')
            assert ja == jb, name


@pytest.mark.parametrize('region', ['example', 'generated', 'coded'])
def test_run_equals_the_command_line(binary, mkregion, scratch, region):
    options = ('--codes', '100', '--wide-sizes') if region == 'coded' else ()
    source = EXAMPLE if region == 'example' else make_region(mkregion, os.path.join(scratch, 'source'), 60, 4, 25, 7,
                                                             *options)
    cli, py, (status, out, err), run = both_runs(binary, source, scratch, '--export', 'out', 'RUN.CTL', export='out')
    assert run.exit_status == status == 0
    assert run.console.encode('latin-1') == out
    assert run.messages.encode('latin-1') == err
    assert run.stop is None
    assert_same_files(cli, py, ignore=('out',) + tuple('out/' + n for n in os.listdir(os.path.join(cli, 'out'))))
    assert_same_exports(os.path.join(cli, 'out'), os.path.join(py, 'out'))
    # Each table as the CSV export has it, value for value.
    for name, alt in run.alternatives.items():
        prefix = os.path.join(cli, 'out', name + '_')
        expected = pd.read_csv(prefix + 'trip_ends.csv', index_col='zone')
        got = alt.trip_ends.astype({'area_type': 'float64'})
        pd.testing.assert_frame_equal(got, expected, check_dtype=False)
        cells = pd.read_csv(prefix + 'households.csv')
        assert (alt.households[['zone', 'children', 'cell', 'autos']].to_numpy() ==
                cells[['zone', 'children', 'cell', 'autos']].to_numpy()).all()
        assert (alt.households['percent'].to_numpy() == cells['percent'].to_numpy().astype(np.float32)).all()
        assert (alt.households['households'].to_numpy() == cells['households'].to_numpy().astype(np.float32)).all()
        pd.testing.assert_frame_equal(alt.school_trips, pd.read_csv(prefix + 'school_trips.csv'), check_dtype=False)
        pd.testing.assert_frame_equal(alt.zero_auto, pd.read_csv(prefix + 'zero_auto.csv', index_col='zone'),
                                      check_dtype=False)
        summary = json.load(open(prefix + 'summary.json'))
        figures = summary['statistics']
        assert alt.statistics == {k: np.float32(v) if isinstance(v, float) and k != 'internal_person_trips_per_household'
                                  else v for k, v in figures.items()}
        assert list(alt.balance_factors) == [p['balance_factor'] for p in summary['purposes']]
    # The read-back of the export is the same Run.
    earlier = mirab65.read_export(os.path.join(cli, 'out'))
    assert earlier.exit_status == 0 and list(earlier.alternatives) == list(run.alternatives)
    for name, alt in run.alternatives.items():
        back = earlier.alternatives[name]
        for table in ('trip_ends', 'households', 'school_trips', 'zero_auto', 'purposes'):
            pd.testing.assert_frame_equal(getattr(back, table), getattr(alt, table))
        assert back.statistics == alt.statistics


def test_run_with_zones_and_a_baseline_equals_the_command_line(binary, scratch):
    # An earlier run's exports as the baseline, and the example region's zone layer for the maps.
    source = copy_region(EXAMPLE, os.path.join(scratch, 'source'))
    status, _, _ = run_program(binary, source, '--export', 'earlier', 'RUN.CTL')
    assert status == 0
    args = ['--export', 'out', '--zones', 'zones.geojson', '--zone-field', 'zone', '--baseline', 'earlier', 'RUN.CTL']
    cli, py, (status, out, err), run = both_runs(binary, source, scratch, *args, export='out', zones='zones.geojson',
                                                 zone_field='zone', baseline='earlier')
    assert run.exit_status == status == 0
    assert run.console.encode('latin-1') == out and run.messages.encode('latin-1') == err
    assert_same_files(cli, py, ignore=tuple('out/' + n for n in os.listdir(os.path.join(cli, 'out'))) +
                      tuple('earlier/' + n for n in os.listdir(os.path.join(cli, 'earlier'))))
    assert_same_exports(os.path.join(cli, 'out'), os.path.join(py, 'out'))
    assert any(n.endswith('_trip_ends.gpkg') for n in os.listdir(os.path.join(py, 'out')))


def legacy_trip_ends(path):
    """Zone -> 12 trips from a production or attraction file (two records per zone)."""
    out = {}
    for line in open(path, 'rb').read().decode().splitlines():
        zone, record = int(line[2:7]), int(line[7:10])
        values = [int(line[10 + 7 * k:17 + 7 * k]) for k in range((len(line) - 10) // 7)]
        out.setdefault(zone, [])
        out[zone] += values if record == 1 else values[:2]
    return out


def test_tables_equal_the_legacy_files(scratch):
    # One alternative, so that its legacy files stay in the directory.
    region = copy_region(EXAMPLE, os.path.join(scratch, 'one'))
    lines = open(os.path.join(region, 'RUN.CTL'), 'rb').read().split(b'\n')
    open(os.path.join(region, 'RUN.CTL'), 'wb').write(b'\n'.join(lines[:6] + [b'99', b'']))
    alt = mirab65.run(region).alternatives['XY_35A']
    for end, name in (('productions', 'PRODS.XY'), ('attractions', 'ATTRS.XY')):
        legacy = legacy_trip_ends(os.path.join(region, name))
        table = alt.trip_ends[[c + '_' + end for c in CODES]]
        assert {z: list(row) for z, row in zip(table.index, table.to_numpy())} == legacy
    pbsch = [tuple(int(x) for x in (l[0:5], l[5:10], l[13:20]))
             for l in open(os.path.join(region, 'PBSCH.XY')).read().splitlines()]
    assert list(zip(alt.school_trips.origin_zone, alt.school_trips.school_zone, alt.school_trips.trips)) == pbsch
    zap = [[int(l[0:6])] + [int(l[6 + 10 * k:16 + 10 * k]) for k in range(8)]
           for l in open(os.path.join(region, 'ZAP.TEM')).read().splitlines()]
    assert alt.zero_auto.reset_index(drop=True).to_numpy().tolist() == zap
    cells = [l for l in open(os.path.join(region, 'hhcellsXY.txt')).read().splitlines()]
    workers = alt.households[alt.households.cell_group == 'workers']
    for k, line in enumerate(cells):
        zone, children = k // 2 + 1, k % 2
        shown = [float(line[6 + 6 * c:12 + 6 * c]) for c in range(12)]
        row = workers[(workers.zone == zone) & (workers.children == children)]['percent'].to_numpy()
        assert [float('%.1f' % v) for v in row] == pytest.approx(shown, abs=0.1001), line


def stop_case(region, case):
    if case == 'fatal':  # the second alternative's household file ends early: a stop with its message
        path = os.path.join(region, 'ZDATA1B.40B')
        data = open(path, 'rb').read().split(b'\n')
        open(path, 'wb').write(b'\n'.join(data[:10]))
    else:  # the second alternative's rate file is missing: a diagnostic
        os.remove(os.path.join(region, 'GRATEBXY.SYN'))
        os.rename(os.path.join(region, 'ZDATA4B.40B'), os.path.join(region, 'ZDATA4B.40X'))


@pytest.mark.parametrize('case,status', [('fatal', 1), ('diagnostic', 2)])
def test_a_stop_raises_with_the_run(binary, scratch, case, status):
    source = copy_region(EXAMPLE, os.path.join(scratch, 'source'))
    stop_case(source, case)
    cli, py, (cli_status, out, err), _ = both_runs(binary, source, scratch, '--export', 'out', 'RUN.CTL')
    with pytest.raises(mirab65.RunStopped) as raised:
        mirab65.run(py, export='out')
    run = raised.value.run
    assert run.exit_status == cli_status == status
    assert run.console.encode('latin-1') == out
    assert run.messages.encode('latin-1') == err.replace(cli.encode(), py.encode())
    assert_same_files(cli, py, ignore=tuple('out/' + n for n in os.listdir(os.path.join(cli, 'out'))))
    assert_same_exports(os.path.join(cli, 'out'), os.path.join(py, 'out'))
    earlier = mirab65.read_export(os.path.join(py, 'out'))
    assert (earlier.exit_status, earlier.stop, list(earlier.alternatives)) == (
        run.exit_status, run.stop, list(run.alternatives))
    if status == 1:
        assert run.stop and '\n'.join(run.stop).encode() in out
        assert list(run.alternatives) == ['XY_35A']
    else:
        assert run.stop == [err.decode().replace(cli, py).strip().splitlines()[-1]]
    assert str(run.exit_status) in str(raised.value)


def test_strict_run_with_warnings_raises(binary, scratch):
    source = copy_region(EXAMPLE, os.path.join(scratch, 'source'))
    path = os.path.join(source, 'ZDATA1B.35A')
    lines = open(path, 'rb').read().split(b'\n')
    lines[4] = lines[4][:18] + b' 99999' + lines[4][24:]  # households far above the others: warnings
    open(path, 'wb').write(b'\n'.join(lines))
    cli, py, (status, out, err), _ = both_runs(binary, source, scratch, '--strict', 'RUN.CTL')
    with pytest.raises(mirab65.RunStopped) as raised:
        mirab65.run(py, strict=True)
    run = raised.value.run
    assert run.exit_status == status == 3 and run.stop is None
    assert run.console.encode('latin-1') == out and run.messages.encode('latin-1') == err
    assert list(run.alternatives) == ['XY_35A', 'XY_40B']
    assert len(run.findings) >= 1 and (run.findings.severity == 'warning').any()
    warnings = run.findings[run.findings.severity == 'warning']
    assert (warnings.file == 'ZDATA1B.35A').all() and (warnings.line == 5).all()
    assert (warnings.alternative == 'XY_35A').all()
    # Not strict: the same run completes, with the same findings.
    again = mirab65.run(copy_region(source, os.path.join(scratch, 'again')))
    pd.testing.assert_frame_equal(again.findings, run.findings)


def test_check_equals_the_command_line_check(binary, scratch):
    source = copy_region(EXAMPLE, os.path.join(scratch, 'source'))
    for name, at in (('ZDATA2XY.TEM', 3), ('ZDATA1B.35A', 5), ('SCHOOL.35A', 2)):
        path = os.path.join(source, name)
        lines = open(path, 'rb').read().split(b'\n')
        lines[at] = lines[at][:30] + b'\t' + lines[at][31:]
        open(path, 'wb').write(b'\n'.join(lines))
    before = {n: open(os.path.join(source, n), 'rb').read() for n in os.listdir(source)}
    findings = mirab65.check(source)
    assert {n: open(os.path.join(source, n), 'rb').read() for n in os.listdir(source)} == before
    status, out, err = run_program(binary, source, '--check', 'RUN.CTL')
    assert status == 1
    shown = err.decode().splitlines()
    mine = ['mirab65: %s: %s%s: %s' % (r.severity, r.file, '' if pd.isna(r.line) else ':%d' % r.line, r.message)
            for r in findings.itertuples()]
    assert mine == shown
    # Every field, as the command line's JSON form has it.
    status, out, err = run_program(binary, source, '--check', '--format', 'json', 'RUN.CTL')
    plain = lambda v: None if v is None or v == '' or v == 0 or (not isinstance(v, str) and pd.isna(v)) else v  # noqa: E731
    expected = [tuple(plain(f[k]) for k in findings.columns) for f in json.loads(out)['findings']]
    assert [tuple(plain(v) for v in row) for row in findings.itertuples(index=False)] == expected
    assert len(expected) >= 3 and all(row[4] == 'XY_35A' for row in expected if row[0] == 'ZDATA1B.35A')
    assert list(findings.columns) == ['file', 'line', 'severity', 'kind', 'alternative', 'message']
    assert (mirab65.check(EXAMPLE).severity != 'warning').all()


def test_check_gives_every_finding_and_the_alternative(binary, scratch):
    source = copy_region(EXAMPLE, os.path.join(scratch, 'source'))
    path = os.path.join(source, 'ZDATA1B.35A')
    lines = open(path, 'rb').read().split(b'\n')
    for k in range(2, 12):  # a tab in ten records: more than the warnings shown of one kind
        lines[k] = lines[k][:72] + b'\t' + lines[k][73:]
    open(path, 'wb').write(b'\n'.join(lines))
    findings = mirab65.check(source)
    tabs = findings[findings.kind == 'tab']
    assert list(tabs.line) == list(range(3, 13)) and (tabs.file == 'ZDATA1B.35A').all()
    status, out, err = run_program(binary, source, '--check', 'RUN.CTL')
    assert err.decode().count('ZDATA1B.35A:') < len(tabs)  # the command line shows a few of them
    assert (tabs.alternative == 'XY_35A').all()


def test_the_calling_threads_floating_point_mode_is_kept(scratch):
    tiny = np.array([1e-38], dtype=np.float32)
    assert (tiny / np.float32(100))[0] != 0  # subnormal results are kept here
    mirab65.run(copy_region(EXAMPLE, os.path.join(scratch, 'r')))
    assert (tiny / np.float32(100))[0] != 0


def test_eight_threads_equal_serial_runs(mkregion, scratch):
    sources = [make_region(mkregion, os.path.join(scratch, 'source%d' % k), 80 + 10 * k, 3, 30, k + 1)
               for k in range(8)]
    serial = [mirab65.run(copy_region(s, os.path.join(scratch, 'serial%d' % k)), export='out')
              for k, s in enumerate(sources)]
    results = [None] * 8

    def one(k):
        results[k] = mirab65.run(copy_region(sources[k], os.path.join(scratch, 'thread%d' % k)), export='out')

    threads = [threading.Thread(target=one, args=(k,)) for k in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for k in range(8):
        a, b = serial[k], results[k]
        assert a.console == b.console and a.messages == b.messages and a.exit_status == b.exit_status
        for name in a.alternatives:
            for table in ('trip_ends', 'households', 'school_trips', 'zero_auto', 'purposes'):
                pd.testing.assert_frame_equal(getattr(a.alternatives[name], table), getattr(b.alternatives[name], table))
        assert_same_files(os.path.join(scratch, 'serial%d' % k), os.path.join(scratch, 'thread%d' % k), ignore=(
            'out/manifest.json', 'out/summary.html', 'out/XY_35A_summary.json'))


def test_read_export_refuses_a_file_that_is_not_the_one_its_manifest_lists(scratch):
    region = copy_region(EXAMPLE, os.path.join(scratch, 'r'))
    mirab65.run(region, export='out')
    path = os.path.join(region, 'out', 'XY_35A_trip_ends.csv')
    data = open(path, 'rb').read()
    open(path, 'wb').write(data.replace(b'\r\n1,internal,', b'\r\n1,internal ', 1))
    with pytest.raises(ValueError, match='XY_35A_trip_ends.csv is not the file manifest.json lists'):
        mirab65.read_export(os.path.join(region, 'out'))
    os.remove(path)
    with pytest.raises(ValueError, match='XY_35A_trip_ends.csv is listed in manifest.json but missing'):
        mirab65.read_export(os.path.join(region, 'out'))
