"""The run in one call, the checker's findings, and an earlier run's exports read back, all in the
same shapes: a Run with its alternatives' results as pandas DataFrames."""
from __future__ import annotations

import hashlib
import json
import os
from dataclasses import dataclass, field
from typing import Optional

import numpy as np
import pandas as pd

from . import _core

_CODES = ['hbw', 'hbsh', 'hbsr', 'hbsch', 'hbunv', 'hbo', 'nhbw', 'nhbo', 'airp', '4tire', 'su', 'comb']
_SCHOOL_TYPES = np.array(['', 'grade', 'middle', 'high'], dtype=object)
# The statistics page's ratios: single-precision values, kept as such.
_RATIOS = ('population_per_household', 'employment_per_population', 'service_to_total_employment',
           'trips_per_household', 'trips_per_employee')
_FINDING_COLUMNS = ['file', 'line', 'severity', 'kind', 'alternative', 'message']


@dataclass
class Alternative:
    """One alternative's results, as the CSV exports of --export have them."""
    area: str
    yralt: str
    title: str
    scenario: str
    trip_ends: pd.DataFrame
    households: pd.DataFrame
    school_trips: pd.DataFrame
    zero_auto: pd.DataFrame
    statistics: dict
    balance_factors: pd.Series
    purposes: pd.DataFrame
    origin_balance_factors: dict
    school_errors: pd.DataFrame

    @property
    def name(self):
        return '%s_%s' % (self.area, self.yralt)

    def __repr__(self):
        return '<mirab65.Alternative %s: %d zones>' % (self.name, len(self.trip_ends))


@dataclass
class Run:
    """What a run left: its exit status, console, findings, stop message and the results of every
    alternative that completed, keyed "AREA_YRALT" as the export's file names are."""
    exit_status: int
    console: Optional[str]
    findings: pd.DataFrame
    stop: Optional[list]
    alternatives: dict = field(default_factory=dict)
    messages: Optional[str] = None

    def __repr__(self):
        return '<mirab65.Run exit status %d: %s>' % (self.exit_status, ', '.join(self.alternatives) or 'no alternative')


class RunStopped(Exception):
    """A run that stopped (exit status 1 or 2), or one that completed with warnings under
    strict=True (exit status 3). `run` holds what it left."""

    def __init__(self, run: Run):
        self.run = run
        message = '; '.join(line.strip() for line in (run.stop or []) if line.strip())
        if not message and run.exit_status == 3:
            message = 'the run completed with warnings (strict)'
        elif not message and run.messages:  # a command line the program refused
            message = run.messages.strip().splitlines()[-1]
        super().__init__('mirab65 run ended with exit status %d: %s' % (run.exit_status, message))


def _findings(rows):
    lines = np.array([r[1] for r in rows], dtype=np.int64)
    return pd.DataFrame({
        'file': np.array([r[0] or None for r in rows], dtype=object),
        'line': pd.arrays.IntegerArray(lines, lines == 0),
        'severity': np.array(['note' if r[2] else 'warning' for r in rows], dtype=object),
        'kind': np.array([r[3] for r in rows], dtype=object),
        'alternative': np.array([r[5] or None for r in rows], dtype=object),
        'message': np.array([r[4] for r in rows], dtype=object)}, columns=_FINDING_COLUMNS)


def _trip_ends(zone, station, area_type, productions, attractions):
    station = np.asarray(station, dtype=bool)
    trips = np.empty((len(station), 24), dtype=np.int64)  # one block: the frame is made without a copy
    trips[:, 0::2] = productions
    trips[:, 1::2] = attractions
    frame = pd.DataFrame(trips, columns=[c + end for c in _CODES for end in ('_productions', '_attractions')],
                         index=pd.Index(np.asarray(zone, dtype=np.int64), name='zone'), copy=False)
    frame.insert(0, 'kind', np.where(station, 'station', 'internal').astype(object))
    frame.insert(1, 'area_type', pd.arrays.IntegerArray(np.where(station, 0, area_type).astype(np.int64), station))
    return frame


# The 56 cells of a zone in the order of the household table: worker cells 1-12 without, then with
# children; person cells 1-16 without, then with children.
_CELL_GROUPS = ['workers', 'persons']
_CHILDREN = np.r_[np.zeros(12), np.ones(12), np.zeros(16), np.ones(16)].astype(np.int64)
_CELL = np.r_[np.tile(np.arange(1, 13), 2), np.tile(np.arange(1, 17), 2)].astype(np.int64)
_AUTOS = np.r_[np.tile(np.arange(12) // 3, 2), np.tile(np.arange(16) // 4, 2)].astype(np.int64)
_WORKERS = np.r_[np.tile(np.arange(12) % 3, 2), np.zeros(32)].astype(np.int64)
_PERSONS = np.r_[np.zeros(24), np.tile(np.arange(16) % 4 + 1, 2)].astype(np.int64)
_WORKER_CELL = np.arange(56) < 24


_CELL_NUMBERS = np.c_[_CHILDREN, _CELL, _AUTOS]


def _cell_numbers(zones):
    """The zone, children class, cell and autos of each row of the household table, zones 1..zones."""
    numbers = np.empty((zones * 56, 4), dtype=np.int64)
    numbers[:, 0] = np.repeat(np.arange(1, zones + 1, dtype=np.int64), 56)
    numbers[:, 1:] = np.tile(_CELL_NUMBERS, (zones, 1))
    return numbers


def _households(zones, percent, households, cells=None):
    """The household table of internal zones 1..zones from the cells' percent and households (the
    workers of a person cell and the persons of a worker cell missing); `cells`, where given, the
    rows' zone, children class, cell and autos, their workers, persons and kind of cell (0 worker,
    1 person cell) as the run hands them."""
    if cells is None:
        numbers = _cell_numbers(zones)
        person_cell = np.tile(~_WORKER_CELL, zones)
        workers, persons = np.tile(_WORKERS, zones), np.tile(_PERSONS, zones)
    else:
        numbers, workers, persons, person_cell = cells
        person_cell = person_cell.view(np.bool_)
    # One block: the frame is made without a copy.
    frame = pd.DataFrame(numbers, columns=['zone', 'children', 'cell', 'autos'], copy=False)
    frame.insert(1, 'cell_group', pd.Categorical.from_codes(person_cell.view(np.int8).copy(), categories=_CELL_GROUPS))
    frame['workers'] = pd.arrays.IntegerArray(workers, person_cell)
    frame['persons'] = pd.arrays.IntegerArray(persons, ~person_cell)
    frame['percent'] = np.asarray(percent, dtype=np.float32)
    frame['households'] = np.asarray(households, dtype=np.float32)
    return frame


def _school_trips(trips):
    trips = np.asarray(trips, dtype=np.int64).reshape(-1, 4)
    return pd.DataFrame({'origin_zone': trips[:, 0], 'school_zone': trips[:, 1],
                         'school_type': _SCHOOL_TYPES[trips[:, 2]], 'trips': trips[:, 3]})


def _zero_auto(zone1, zap):
    zap = np.asarray(zap, dtype=np.int64).reshape(-1, 8)
    zones = np.arange(1, len(zap) + 1, dtype=np.int64)
    data = {'combined_zone': zone1 + zones - 1}
    for k in range(8):
        data[_CODES[k] + '_productions'] = zap[:, k]
    return pd.DataFrame(data, index=pd.Index(zones, name='zone'))


def _purposes(unbalanced_p, unbalanced_a, p, a, factors):
    return pd.DataFrame({
        'purpose': np.arange(1, 13, dtype=np.int64),
        'unbalanced_productions': np.asarray(unbalanced_p, dtype=np.float64),
        'unbalanced_attractions': np.asarray(unbalanced_a, dtype=np.float64),
        'productions': np.asarray(p, dtype=np.int64), 'attractions': np.asarray(a, dtype=np.int64),
        'balance_factor': np.asarray(factors, dtype=np.float64)}, index=pd.Index(_CODES, name='code'))


def _statistics(figures):
    out = dict(figures)
    for key in _RATIOS:
        out[key] = np.float32(out[key])
    return out


def _school_errors(rows):
    return pd.DataFrame({'file': np.array([r[0] for r in rows], dtype=object),
                         'zone': np.array([r[1] for r in rows], dtype=np.int64),
                         'school_zone': np.array([r[2] for r in rows], dtype=np.int64),
                         'message': np.array([r[3] for r in rows], dtype=object)})


def _alternative(d):
    purposes = _purposes(d['unbalanced_productions'], d['unbalanced_attractions'], d['balanced_productions'],
                         d['balanced_attractions'], d['balance_factors'])
    return Alternative(
        area=d['area'], yralt=d['yralt'], title=d['title'], scenario=d['scenario'],
        trip_ends=_trip_ends(d['zone'], d['station'], d['area_type'], d['productions'], d['attractions']),
        households=_households(d['zonesi'], d['percent'], d['households'],
                               (d['cells'], d['workers'], d['persons'], d['person_cell'])),
        school_trips=_school_trips(d['school_trips']), zero_auto=_zero_auto(d['zone1'], d['zero_auto']),
        statistics=_statistics(d['statistics']), balance_factors=purposes['balance_factor'].rename('balance_factor'),
        purposes=purposes, origin_balance_factors={'nhbw': d['origin_factors'][0], 'nhbo': d['origin_factors'][1]},
        school_errors=_school_errors(d['school_errors']))


def _arguments(control, check, strict, export, zones, zone_field, baseline):
    args = []
    if not check:
        args.append('--no-check')
    if strict:
        args.append('--strict')
    for option, value in (('--export', export), ('--zones', zones), ('--zone-field', zone_field),
                          ('--baseline', baseline)):
        if value is not None:
            args += [option, os.fspath(value)]
    return args + [control]


def run(directory, control='RUN.CTL', *, check=True, strict=False, export=None, zones=None, zone_field=None,
        baseline=None) -> Run:
    """Runs the model in `directory` exactly as `mirab65 -C directory [options] control` does
    (the same files written, the same console and exit status), in this process, and returns the
    Run. A run that stops raises RunStopped, which carries the Run. `check=False` is --no-check,
    `strict=True` --strict; `export`, `zones`, `zone_field` and `baseline` are the options of the
    same names, relative to `directory` as on the command line. The GIL is released while the
    model runs.

        run = mirab65.run("region", export="out")
        run.alternatives["XY_35A"].trip_ends["hbw_productions"].sum()
    """
    directory = os.fspath(directory)
    if not os.path.isdir(directory):
        raise FileNotFoundError('mirab65.run: no such directory: %s' % directory)
    d = _core.run(directory, _arguments(control, check, strict, export, zones, zone_field, baseline))
    if d['failed']:
        raise RuntimeError('mirab65.run: the run ended with exit status %d, but its results could not be taken: %s'
                           % (d['exit_status'], d['failed']))
    result = Run(exit_status=d['exit_status'], console=d['console'].decode('latin-1'),
                 findings=_findings(d['findings']), stop=list(d['stop']) or None,
                 messages=d['messages'].decode('latin-1'))
    for a in d['alternatives']:
        alt = _alternative(a)
        result.alternatives[alt.name] = alt
    if result.exit_status != 0:
        raise RunStopped(result)
    return result


def check(directory, control='RUN.CTL') -> pd.DataFrame:
    """The input checker's findings for the run control file `control` in `directory`, every one
    of them (not cut short as on standard error), as a DataFrame; writes nothing."""
    directory = os.fspath(directory)
    if not os.path.isdir(directory):
        raise FileNotFoundError('mirab65.check: no such directory: %s' % directory)
    return _findings(_core.check(directory, control))


def _digest(path):
    h = hashlib.sha256()
    with open(path, 'rb') as f:
        for block in iter(lambda: f.read(1 << 20), b''):
            h.update(block)
    return h.hexdigest()


def _read_csv_alternative(directory, area, yralt):
    """An alternative of an export directory, from its CSV tables and JSON summary."""
    prefix = os.path.join(directory, '%s_%s_' % (area, yralt))
    trips = pd.read_csv(prefix + 'trip_ends.csv', dtype={'kind': object}, keep_default_na=False, na_values=[''])
    station = (trips['kind'] == 'station').to_numpy()
    p = trips[[c + '_productions' for c in _CODES]].to_numpy()
    a = trips[[c + '_attractions' for c in _CODES]].to_numpy()
    area_type = trips['area_type'].fillna(0).to_numpy(dtype=np.int64)
    trip_ends = _trip_ends(trips['zone'].to_numpy(), station, area_type, p, a)
    cells = pd.read_csv(prefix + 'households.csv')
    zonesi = int(cells['zone'].max()) if len(cells) else 0
    households = _households(zonesi, cells['percent'].to_numpy(dtype=np.float64).astype(np.float32),
                             cells['households'].to_numpy(dtype=np.float64).astype(np.float32))
    school = pd.read_csv(prefix + 'school_trips.csv', dtype={'school_type': object})
    types = school['school_type'].map({'grade': 1, 'middle': 2, 'high': 3}).to_numpy(dtype=np.int64)
    school_trips = _school_trips(np.c_[school['origin_zone'], school['school_zone'], types, school['trips']])
    zap = pd.read_csv(prefix + 'zero_auto.csv')
    zone1 = int(zap['combined_zone'].iloc[0] - zap['zone'].iloc[0] + 1) if len(zap) else 1
    zero_auto = _zero_auto(zone1, zap[[c + '_productions' for c in _CODES[:8]]].to_numpy())
    with open(prefix + 'summary.json', encoding='utf-8') as f:
        summary = json.load(f)
    ps = summary['purposes']
    purposes = _purposes([x['unbalanced_productions'] for x in ps], [x['unbalanced_attractions'] for x in ps],
                         [x['productions'] for x in ps], [x['attractions'] for x in ps],
                         [x['balance_factor'] for x in ps])
    return Alternative(
        area=summary['area'], yralt=summary['yralt'], title=summary['title'], scenario=summary['scenario'],
        trip_ends=trip_ends, households=households, school_trips=school_trips, zero_auto=zero_auto,
        statistics=_statistics(summary['statistics']), balance_factors=purposes['balance_factor'].rename('balance_factor'),
        purposes=purposes, origin_balance_factors=dict(summary['origin_balance_factors']),
        school_errors=_school_errors([(e['file'], e['zone'], e['school_zone'], e['message'])
                                      for e in summary['school_errors']]))


def read_export(directory) -> Run:
    """Loads the export directory of an earlier run (mirab65 --export DIR, or run(export=DIR)),
    checking every file its manifest lists against its size and SHA-256, into the Run shape:
    console and messages are None (the export holds neither)."""
    directory = os.fspath(directory)
    with open(os.path.join(directory, 'manifest.json'), encoding='utf-8') as f:
        manifest = json.load(f)
    for entry in manifest['files']:
        path = os.path.join(directory, entry['path'])
        if not os.path.isfile(path):
            raise ValueError('%s: %s is listed in manifest.json but missing' % (directory, entry['path']))
        if os.path.getsize(path) != entry['bytes'] or _digest(path) != entry['sha256']:
            raise ValueError('%s: %s is not the file manifest.json lists (its size or SHA-256 differs)' % (
                directory, entry['path']))
    rows = []
    for alt in manifest['alternatives']:
        for f in alt.get('findings', []):
            rows.append((f['file'], f['line'], False, '', f['message'], '%s_%s' % (alt['area'], alt['yralt'])))
    stop = manifest.get('stop')
    run = Run(exit_status=manifest['exit_status'], console=None, findings=_findings(rows),
              stop=list(stop['message']) if stop else None)
    for alt in manifest['alternatives']:
        if alt['status'] == 'completed':
            a = _read_csv_alternative(directory, alt['area'], alt['yralt'])
            run.alternatives[a.name] = a
    return run
