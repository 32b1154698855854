"""A region's input files as tables, read by the program's record reader with the program's layouts
and written back by its record writer, one changed field at a time."""
from __future__ import annotations

import os
from collections.abc import Mapping
from dataclasses import dataclass, field

import numpy as np
import pandas as pd

from . import _core

_CODES = ['hbw', 'hbsh', 'hbsr', 'hbsch', 'hbunv', 'hbo', 'nhbw', 'nhbo', 'airp', '4tire', 'su', 'comb']


@dataclass
class _Record:
    """A kind of record: the layouts whose fields make it (later fields that overlap an earlier one
    are left out) and the names of its columns, in the layouts' order."""
    layouts: list
    names: list


def _record(layouts, names):
    return _Record(layouts if isinstance(layouts, list) else [layouts], names)


_HOUSEHOLD = _record('household', [
    'zone', 'rtaz', 'hh0c', 'hhwc', 'v0c', 'vwc', 'w0c', 'wwc', 'p0c', 'pwc', 'hmoc', 'exurb', 'cnty1b', 'dut',
    'pdup', 'pdua', 'psfdup', 'psfdua', 'pmfdup', 'pmfdua', 'hmt', 'phmp', 'phma', 'bhmoc', 'rhmoc', 'mhmoc'])
_EMPLOYMENT = _record('employment', [
    'sector', 'zone', 'eind', 'ecom', 'eser', 'employment', 'sroll', 'popk', 'ppk', 'cnty2'])
_AREA_TYPE = _record('area_type', ['zone', 'area_type', 'terminal_code'])
_GENERATOR = _record('generator', [
    'type', 'zone', 'flag_1', 'flag_2', 'trips', *[c + '_percent' for c in _CODES], 'employment',
    'commercial_employment', 'service_employment', 'enrollment', 'dwelling_units', 'hotel_motel_units', 'name'])
_AIRPORT = _record('airport', ['type', 'zone', 'enplanements'])
_RATE_PRODUCTION = _record('rate_production', [
    'type', 'purpose', 'children', 'autos', *['rate_%d' % n for n in range(1, 6)]])
_RATE_ATTRACTION = _record('rate_attraction', ['type', 'purpose', 'area_type', *['rate_%d' % n for n in range(1, 8)]])
_RATE_AVERAGES = _record('rate_averages', ['children', 'vehicles', 'workers', 'persons'])
_RATE_CURVE = _record('rate_curve', [
    'children', 'vehicles_curve', 'workers_curve', 'persons_curve', *['coefficient_%d' % n for n in range(1, 5)]])
_SCHOOL = _record(['school_district', 'school_pass'], [
    'zone', 'grade_school_zone', 'middle_school_zone', 'high_school_zone', 'grade_school_enrollment',
    'middle_school_enrollment', 'high_school_enrollment', 'grade_school_trips_per_student',
    'middle_school_trips_per_student', 'high_school_trips_per_student',
    'zone_again', 'non_public_school_enrollment', 'college_enrollment', 'hbsch_rate', 'hbunv_rate', 'unused'])
_STATION = _record(['station_trips', 'station_deck'], [
    'zone', 'productions', *[c + '_production_percent' for c in _CODES], 'attractions',
    *[c + '_attraction_percent' for c in _CODES], 'zone_again', 'urban', 'hbw_no_auto', 'hbw_one_auto',
    'hbw_two_plus_autos', 'other_no_auto', 'other_one_auto', 'other_two_plus_autos'])
_AUTO_OWNERSHIP = _record('auto_ownership', [
    'zone', *['autos_%d_%s_children' % (a, c) for c in ('without', 'with') for a in range(4)]])
_REFERENCE_COUNTS = _record('reference_counts', ['count_%d' % n for n in range(1, 177)])


def _blank(line):
    return not line.strip(b' ')


# Which lines of a file are records of which kind: a function of the line's bytes giving the
# table's name, or None for a line that is no record (a comment, a blank line), kept as it is.
def _every_line(line):
    return None if _blank(line) else ''


def _area_types(line):
    return None if len(line.rstrip(b' ')) <= 1 else ''


def _generators(line):
    return {b'3': 'generator', b'A': 'airport'}.get(line[:1])


def _rates(line):
    return {b'P': 'production', b'A': 'attraction', b'O': 'attraction', b'V': 'averages', b'D': 'curve'}.get(
        line[:1].upper())


def _schools(line):
    return None if len(line[:100].rstrip(b' ')) < 3 else ''


def _stations(line):
    return '' if line[:1] == b'4' else None


_KINDS = {
    'area_type': (_area_types, {'': _AREA_TYPE}),
    'household': (_every_line, {'': _HOUSEHOLD}),
    'employment': (_every_line, {'': _EMPLOYMENT}),
    'generator': (_generators, {'generator': _GENERATOR, 'airport': _AIRPORT}),
    'rates': (_rates, {'production': _RATE_PRODUCTION, 'attraction': _RATE_ATTRACTION,
                       'averages': _RATE_AVERAGES, 'curve': _RATE_CURVE}),
    'auto_ownership': (_every_line, {'': _AUTO_OWNERSHIP}),
    'school': (_schools, {'': _SCHOOL}),
    'stations': (_stations, {'': _STATION}),
}


@dataclass
class _Column:
    """Where a column's values stand: for each row its line (0-based) and column, and the field."""
    name: str
    kind: str
    width: int
    decimals: int
    lines: np.ndarray
    columns: np.ndarray


@dataclass
class _Table:
    """A table as the user sees it (`frame`, the user's to change), and the values read, by column,
    with the rows' index (the lines), for the writer to find what changed."""
    frame: pd.DataFrame
    original: dict
    index: pd.Index
    columns: list


def _made(data, index, columns):
    """The table of the columns `data` (name: values read) on `index`; the frame holds copies."""
    frame = pd.DataFrame(data, index=index, columns=list(data)) if data else pd.DataFrame(index=index)
    return _Table(frame, data, index, columns)


@dataclass
class _File:
    """A file as lines (without their ends, kept apart) and its tables."""
    name: str
    data: bytes
    lines: list = field(default_factory=list)
    ends: list = field(default_factory=list)

    def split(self):
        parts = self.data.split(b'\n')
        last = parts.pop()
        for p in parts:
            if p.endswith(b'\r'):
                self.lines.append(p[:-1])
                self.ends.append(b'\r\n')
            else:
                self.lines.append(p)
                self.ends.append(b'\n')
        if last:
            self.lines.append(last)
            self.ends.append(b'')


def _fields(record):
    """The fields of a kind of record: (layout, index among the layout's fields, kind, width, decimals,
    column), each named; a field of a later layout that overlaps a field already taken is left out."""
    out, taken = [], []
    names = iter(record.names)
    for layout in record.layouts:
        for i, (kind, width, decimals, line, column) in enumerate(_core.layout(layout)):
            name = next(names)
            span = (column, column + width)
            if any(a < span[1] and span[0] < b for a, b in taken):
                continue
            taken.append(span)
            out.append((name, layout, i, kind, width, decimals, column))
    return out


def _values(layout, lines, name, numbers):
    """The values of every field of `layout` in `lines`, by field index, as the program's record
    reader takes them; and the indexes of the lines it refused, with its message."""
    ints, reals, texts, refused = _core.parse(layout, lines, name, numbers)
    values, a, b, t = [], 0, 0, 0
    for kind, *_ in _core.layout(layout):
        if kind == 'I':
            values.append(ints[a])
            a += 1
        elif kind == 'F':
            values.append(reals[b])
            b += 1
        else:
            values.append(np.array([row[t].decode('latin-1').rstrip(' ') for row in texts], dtype=object))
            t += 1
    return values, dict(refused)


def _read(file, record, rows):
    """The values of the record lines `rows` (0-based line indexes) of `file` by column, the
    columns' places, the rows' index, and the lines the reader refused (which are no rows)."""
    lines = [file.lines[r] for r in rows]
    numbers = [r + 1 for r in rows]
    data, columns, refused = {}, [], {}
    read = {}
    for layout in record.layouts:
        read[layout] = _values(layout, lines, file.name, numbers)
        refused.update(read[layout][1])
    keep = np.array([n not in refused for n in range(len(rows))], dtype=bool)
    kept = np.asarray(rows, dtype=np.int64)[keep]
    for name, layout, i, kind, width, decimals, column in _fields(record):
        values = read[layout][0][i]
        data[name] = values if keep.all() else values[keep]
        columns.append(_Column(name, kind, width, decimals, kept, np.full(len(kept), column, dtype=np.int64)))
    unread = [(file.name, numbers[n], message) for n, message in sorted(refused.items())]
    return data, columns, pd.Index(kept + 1, name='line'), unread


def _table(file, record, rows):
    """The table of the record lines `rows` of `file`."""
    data, columns, index, unread = _read(file, record, rows)
    return _made(data, index, columns), unread


def _typed_tables(file, kind):
    select, records = _KINDS[kind]
    rows = {}
    for n, line in enumerate(file.lines):
        key = select(line)
        if key is not None and key in records:
            rows.setdefault(key, []).append(n)
    tables, unread = {}, []
    for key, record in records.items():
        table, refused = _table(file, record, rows.get(key, []))
        tables[key] = table
        unread += refused
    return tables, unread


def _reference_tables(file):
    """The reference-zone file: each record's reference number (columns 27-30, or 26-29 where
    column 30 holds no digit, as the run reads it) and its 176 household counts."""
    rows = [n for n, line in enumerate(file.lines) if not _blank(line)]
    data, columns, index, unread = _read(file, _REFERENCE_COUNTS, rows)
    number = pd.Series(0, index=index, dtype=np.int64)
    column = pd.Series(25, index=index, dtype=np.int64)
    right = [n for n in index - 1 if file.lines[n][29:30].isdigit()]
    left = [n for n in index - 1 if not file.lines[n][29:30].isdigit()]
    for layout, part, col in (('reference_right', right, 26), ('reference_left', left, 25)):
        if not part:
            continue
        values, refused = _values(layout, [file.lines[n] for n in part], file.name, [n + 1 for n in part])
        labels = pd.Index([n + 1 for n in part])
        ok = [k for k in range(len(part)) if k not in refused]
        number.loc[labels[ok]] = values[0][ok]
        column.loc[labels[ok]] = col
        unread += [(file.name, part[k] + 1, m) for k, m in refused.items()]
    data = {'number': number.to_numpy(), **data}
    columns.insert(0, _Column('number', 'I', 4, 0, np.asarray(index - 1, dtype=np.int64), column.to_numpy()))
    return {'': _made(data, index, columns)}, unread


def _key_tables(file, keys):
    """A control file of key records (key in columns 2-9, its value on the next line): one row of
    the values of `keys` (name: (key, layout)) that the file sets, the last where one is repeated."""
    data, columns = {}, []
    for name, (key, layout) in keys.items():
        at = [n + 1 for n, line in enumerate(file.lines[:-1]) if line[1:9].ljust(8) == key.ljust(8).encode()]
        if not at:
            continue
        n = at[-1]
        values, refused = _values(layout, [file.lines[n]], file.name, [n + 1])
        if refused:
            continue
        kind, width, decimals, _, column = _core.layout(layout)[0]
        data[name] = values[0]
        columns.append(_Column(name, kind, width, decimals, np.array([n]), np.array([column])))
    return {'': _made(data, pd.Index([1], name='line'), columns)}, []


_RUN_CONTROL = ['area', 'yralt', 'zonesi', 'zonesa', 'zone1', 'title', 'separator']


def _run_control_tables(file):
    """The run control file: one row per alternative, its seven records, up to the separator
    that ends the run (as the run reads them)."""
    starts = []
    n = 0
    while n + 7 <= len(file.lines):
        starts.append(n)
        separator = file.lines[n + 6][:2].ljust(2)
        n += 7
        if separator != b'  ':
            break
    data, columns = {}, []
    for k, name in enumerate(_RUN_CONTROL):
        layout = 'run_control_%d' % (k + 1)
        rows = [s + k for s in starts]
        values, _ = _values(layout, [file.lines[r] for r in rows], file.name, [r + 1 for r in rows])
        kind, width, decimals, _, column = _core.layout(layout)[0]
        data[name] = values[0]
        columns.append(_Column(name, kind, width, decimals, np.asarray(rows, dtype=np.int64),
                               np.zeros(len(rows), dtype=np.int64)))
    return {'': _made(data, pd.Index(np.array([s + 1 for s in starts], dtype=np.int64), name='line'), columns)}, []


class _Tables(Mapping):
    """The tables by file name; the reference-zone file is read on its first use."""

    def __init__(self, inputs):
        self._inputs = inputs

    def __getitem__(self, name):
        return self._inputs._frames(name)

    def __iter__(self):
        return iter(self._inputs._order)

    def __len__(self):
        return len(self._inputs._order)

    def __repr__(self):
        return '<tables of %s: %s>' % (self._inputs.directory, ', '.join(self._inputs._order))


class Inputs:
    """The input files of a region's run control file, as tables (see mirab65.read_inputs)."""

    def __init__(self, directory, control='RUN.CTL'):
        self.directory = os.fspath(directory)
        self.control = control
        self._files, self._kinds, self._loaded, self._order = {}, {}, {}, []
        self.unread = []
        # The suite control file holds only the region's code: no table, but written with the
        # others, so that a directory written is a region that runs.
        self._verbatim = {}
        suite = os.path.join(self.directory, 'QORVEX.CTL')
        if os.path.isfile(suite):
            with open(suite, 'rb') as f:
                self._verbatim['QORVEX.CTL'] = f.read()
        self._add(control, 'run_control')
        alternatives = self._frames(control)
        for area, yralt in zip(alternatives['area'], alternatives['yralt']):
            names = _core.input_names(area.ljust(2), yralt.ljust(3))
            for kind, name in names.items():
                if name not in self._files and os.path.isfile(os.path.join(self.directory, name)):
                    self._add(name, kind)
        self.tables = _Tables(self)

    def __repr__(self):
        return '<mirab65.Inputs of %s: %d files>' % (self.directory, len(self._order))

    def _add(self, name, kind):
        with open(os.path.join(self.directory, name), 'rb') as f:
            self._files[name] = _File(name, f.read())
        self._kinds[name] = kind
        self._order.append(name)

    def _load(self, name):
        if name in self._loaded:
            return self._loaded[name]
        file, kind = self._files[name], self._kinds[name]
        file.split()
        if kind == 'run_control':
            tables, unread = _run_control_tables(file)
        elif kind == 'profile':
            tables, unread = _key_tables(file, {'scenario': ('SCENARIO', 'scenario'), 'balattr': ('BALATTR', 'balattr')})
        elif kind == 'reference':
            tables, unread = _reference_tables(file)
        else:
            tables, unread = _typed_tables(file, kind)
        self.unread += unread
        self._loaded[name] = tables
        return tables

    def _frames(self, name):
        tables = self._load(name)
        if list(tables) == ['']:
            return tables[''].frame
        return {key: t.frame for key, t in tables.items()}

    def kind(self, name):
        """The kind of input file `name` is: run_control, profile, reference, area_type, household,
        employment, generator, rates, auto_ownership, school or stations."""
        return self._kinds[name]

    def write(self, directory):
        """Writes every input file into `directory` (made where missing), the suite control file
        QORVEX.CTL among them, so that the directory is a region that runs: a file as it was read where
        nothing in its tables changed, else with each changed field alone rewritten in its layout
        by the program's record writer. A value that does not fit its field raises ValueError naming
        the file, the zone or line, the column and the value, and then no file is written."""
        contents = dict(self._verbatim)
        contents.update({name: self._content(name) for name in self._order})
        os.makedirs(directory, exist_ok=True)
        for name, data in contents.items():
            with open(os.path.join(directory, name), 'wb') as f:
                f.write(data)

    def _content(self, name):
        file = self._files[name]
        if name not in self._loaded:
            return file.data
        lines = list(file.lines)
        changed = False
        for table in self._loaded[name].values():
            for line, column, text in _edits(name, table):
                lines[line] = _splice(lines[line], column, text)
                changed = True
        if not changed:
            return file.data
        return b''.join(line + end for line, end in zip(lines, file.ends))


def _splice(line, column, text):
    if len(line) < column:
        line = line + b' ' * (column - len(line))
    return line[:column] + text + line[column + len(text):]


def _changed(kind, new, old):
    """Which values of the column `new` differ from those read, `old` (both in the order of the rows
    read); a value of the wrong type counts as changed, for the writer to refuse."""
    if kind == 'A':
        return np.array([not (isinstance(v, str) and v.rstrip(' ') == o) for v, o in zip(new, old)], dtype=bool)
    if new.dtype.kind in 'iub':
        return new.astype(np.float64) != old.astype(np.float64)
    if new.dtype.kind == 'f':
        if kind == 'F':
            with np.errstate(invalid='ignore', over='ignore'):
                return ~(new.astype(np.float32) == old)
        return ~(new == old.astype(np.float64))
    out = np.ones(len(new), dtype=bool)
    for k, (v, o) in enumerate(zip(new, old)):
        try:
            if isinstance(v, (int, float, np.number)) and not isinstance(v, bool):
                out[k] = not (np.float32(v) == o if kind == 'F' else float(v) == float(o))
        except (TypeError, ValueError, OverflowError):
            pass
    return out


def _where(name, table, column, k):
    """The place of row k's field of `column`: its file, its record's zone where it has one, and the
    line the field stands on."""
    line = int(column.lines[k]) + 1
    if 'zone' in table.original:
        return '%s: zone %d (line %d)' % (name, table.original['zone'][k], line)
    return '%s: line %d' % (name, line)


def _edits(name, table):
    """(line, column, text) of every field whose value changed; ValueError for one that does not fit."""
    frame, original, index = table.frame, table.original, table.index
    same_rows = frame.index.equals(index)
    if not same_rows:
        if set(frame.index) != set(index):
            raise ValueError('%s: rows were added or removed; only values can be changed (by the row index, '
                             'the line of the record)' % name)
    missing = [c.name for c in table.columns if c.name not in frame.columns]
    if missing:
        raise ValueError('%s: columns %s were removed' % (name, ', '.join(missing)))
    out = []
    for c in table.columns:
        new = (frame[c.name] if same_rows else frame[c.name].reindex(index)).to_numpy()
        old = original[c.name]
        for k in np.flatnonzero(_changed(c.kind, new, old)):
            value = new[k]
            try:
                data = value.encode('latin-1') if c.kind == 'A' and isinstance(value, str) else value
                if isinstance(data, np.generic):
                    data = data.item()
                text = _core.format_field(c.kind, c.width, c.decimals, data)
            except (ValueError, UnicodeEncodeError) as e:
                field_name = '%s%d' % (c.kind, c.width) + ('.%d' % c.decimals if c.kind == 'F' else '')
                raise ValueError('%s, column %s: %r does not fit its field %s (columns %d-%d): %s' % (
                    _where(name, table, c, k), c.name, value, field_name, c.columns[k] + 1,
                    c.columns[k] + c.width, e)) from None
            out.append((int(c.lines[k]), int(c.columns[k]), text))
    return out


def read_inputs(directory, control='RUN.CTL'):
    """Reads the run control file `control` in `directory` and every input file its alternatives
    read that is there, as an Inputs: `tables` maps each file's name to a DataFrame with one row per
    record, indexed by the record's line number, its columns the record's fields (a dict of
    DataFrames by record type for the special generator and trip rate files). Files are read when
    their table is first asked for. Inputs.write(new_directory) writes them back, each changed
    field alone rewritten in its layout.

        inputs = mirab65.read_inputs("region")
        hh = inputs.tables["ZDATA1B.35A"]
        hh.loc[hh.zone == 12, "hh0c"] += 40
        inputs.write("scenario")
    """
    return Inputs(directory, control)
