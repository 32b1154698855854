"""Inputs as tables: every input kind read and written back byte for byte (the example region, a
generated one, and one with text in skipped columns, comment lines and both kinds of line end);
an edit written and run equal to the same edit made by hand; values that do not fit refused with
nothing written."""
import os

import numpy as np
import pytest

import mirab65
from mirab65 import _inputs
from conftest import EXAMPLE, assert_same_files, copy_region, files_of, make_region

KINDS = {'run_control', 'profile', 'reference', 'area_type', 'household', 'employment', 'generator', 'rates',
         'auto_ownership', 'school', 'stations'}


def touch_every_table(inputs):
    for name in inputs.tables:
        inputs.tables[name]


def assert_round_trip(source, target):
    inputs = mirab65.read_inputs(source)
    kinds = {inputs.kind(n) for n in inputs.tables}
    assert kinds == KINDS or kinds == KINDS - {'auto_ownership'}
    touch_every_table(inputs)
    assert inputs.unread == []
    inputs.write(target)
    written = files_of(target)
    assert written and all(data == open(os.path.join(source, n), 'rb').read() for n, data in written.items())
    return inputs


def noisy(source, target):
    """A copy of the region with text in every skipped column of the records the tables read,
    comment lines where the readers pass lines over, CR LF line ends in some files and no line end
    after the last line of others."""
    region = copy_region(source, target)
    inputs = mirab65.read_inputs(region)
    for n, name in enumerate(inputs.tables):
        inputs.tables[name]
        file = inputs._files[name]
        lines = list(file.lines)
        fields = set()
        for table in inputs._loaded[name].values():
            for c in table.columns:
                for line, column in zip(c.lines, c.columns):
                    fields.update((int(line), int(column) + k) for k in range(c.width))
        records = {line for line, _ in fields}
        for k in sorted(records):
            text = bytearray(lines[k])
            for col in range(len(text)):
                # (the station file's zone is columns 4-8 for the auto deck, 5-8 for the trips)
                deck_zone = inputs.kind(name) == 'stations' and col == 3
                if (k, col) not in fields and text[col:col + 1] == b' ' and not deck_zone and \
                        inputs.kind(name) not in ('run_control', 'profile'):
                    text[col] = ord('~')
            lines[k] = bytes(text)
        kind = inputs.kind(name)
        comment = {'generator': b'C a comment line', 'stations': b'C a comment line', 'rates': b'* a comment line'}
        if kind in comment:
            lines.insert(1, comment[kind])
        end = b'\r\n' if n % 2 else b'\n'
        data = end.join(lines) + (end if n % 3 else b'')
        open(os.path.join(region, name), 'wb').write(data)
    return region


@pytest.mark.parametrize('region', ['example', 'generated', 'coded', 'noisy'])
def test_every_input_kind_round_trips(mkregion, scratch, region):
    source = {'example': lambda: EXAMPLE,
              'generated': lambda: make_region(mkregion, os.path.join(scratch, 'g'), 120, 5, 40, 3),
              # district codes and names in the columns no field reads, on every line
              'coded': lambda: make_region(mkregion, os.path.join(scratch, 'c'), 120, 5, 40, 4, '--codes', '100',
                                           '--rounded'),
              'noisy': lambda: noisy(EXAMPLE, os.path.join(scratch, 'n'))}[region]()
    assert_round_trip(source, os.path.join(scratch, 'written'))
    if region == 'noisy':
        # The noise is where the run does not read: the same run as the clean region's.
        clean = mirab65.run(copy_region(EXAMPLE, os.path.join(scratch, 'clean')))
        run = mirab65.run(copy_region(source, os.path.join(scratch, 'run')))
        for name, alt in clean.alternatives.items():
            assert alt.trip_ends.equals(run.alternatives[name].trip_ends)


def test_the_reference_file_is_read_when_used_and_round_trips(scratch):
    inputs = mirab65.read_inputs(EXAMPLE)
    assert 'STP60XY.SYN' not in inputs._loaded
    inputs.write(os.path.join(scratch, 'unread'))
    counts = inputs.tables['STP60XY.SYN']
    assert list(counts.columns[:2]) == ['number', 'count_1'] and counts.shape[1] == 177
    assert counts.number.iloc[0] == 0 and (counts.number.iloc[1:] > 0).all()  # the region's record, then the zones'
    counts.loc[counts.index[0], 'count_5'] += 3
    inputs.write(os.path.join(scratch, 'edited'))
    before = open(os.path.join(EXAMPLE, 'STP60XY.SYN'), 'rb').read().split(b'\n')
    after = open(os.path.join(scratch, 'edited', 'STP60XY.SYN'), 'rb').read().split(b'\n')
    assert before[1:] == after[1:] and before[0][:70] + before[0][80:] == after[0][:70] + after[0][80:]
    assert int(after[0][70:80]) == int(before[0][70:80]) + 3
    assert open(os.path.join(scratch, 'unread', 'STP60XY.SYN'), 'rb').read() == open(os.path.join(EXAMPLE, 'STP60XY.SYN'), 'rb').read()


def edit_by_hand(region, name, line, column, width, text):
    path = os.path.join(region, name)
    lines = open(path, 'rb').read().split(b'\n')
    assert len(text) == width
    lines[line - 1] = lines[line - 1][:column - 1] + text + lines[line - 1][column - 1 + width:]
    open(path, 'wb').write(b'\n'.join(lines))


def test_an_edit_written_and_run_equals_the_same_edit_by_hand(scratch):
    inputs = mirab65.read_inputs(EXAMPLE)
    households = inputs.tables['ZDATA1B.35A']
    households.loc[households.zone == 12, 'hh0c'] += 40           # I6, columns 13-18
    households.loc[households.zone == 12, 'pdup'] = 0.7             # F4.1, columns 86-89
    employment = inputs.tables['ZDATA2XY.TEM']
    employment.loc[employment.zone == 7, ['ecom', 'employment']] += 250
    generators = inputs.tables['ZDATA3B.35A']['generator']
    generators.loc[generators.index[0], 'name'] = 'CONVENTION CENTRE'
    inputs.write(os.path.join(scratch, 'package'))

    hand = copy_region(EXAMPLE, os.path.join(scratch, 'hand'))
    original = mirab65.read_inputs(EXAMPLE).tables
    line = int(original['ZDATA1B.35A'].index[original['ZDATA1B.35A'].zone == 12][0])
    row = open(os.path.join(EXAMPLE, 'ZDATA1B.35A'), 'rb').read().split(b'\n')[line - 1]
    edit_by_hand(hand, 'ZDATA1B.35A', line, 13, 6, b'%6d' % (int(row[12:18]) + 40))
    edit_by_hand(hand, 'ZDATA1B.35A', line, 86, 4, b' 0.7')
    line = int(original['ZDATA2XY.TEM'].index[original['ZDATA2XY.TEM'].zone == 7][0])
    row = open(os.path.join(EXAMPLE, 'ZDATA2XY.TEM'), 'rb').read().split(b'\n')[line - 1]
    edit_by_hand(hand, 'ZDATA2XY.TEM', line, 15, 6, b'%6d' % (int(row[14:20]) + 250))
    edit_by_hand(hand, 'ZDATA2XY.TEM', line, 27, 6, b'%6d' % (int(row[26:32]) + 250))
    line = int(original['ZDATA3B.35A']['generator'].index[0])
    edit_by_hand(hand, 'ZDATA3B.35A', line, 83, 25, b'CONVENTION CENTRE'.ljust(25))
    for name in os.listdir(os.path.join(scratch, 'package')):
        assert open(os.path.join(scratch, 'package', name), 'rb').read() == open(os.path.join(hand, name), 'rb').read(), name

    # Every input of the run is written, the suite control file too: the region runs as written.
    assert open(os.path.join(scratch, 'package', 'QORVEX.CTL'), 'rb').read() == open(os.path.join(hand, 'QORVEX.CTL'), 'rb').read()
    for name in os.listdir(hand):  # the files no run reads (the region's description, its zone layer)
        if not os.path.exists(os.path.join(scratch, 'package', name)):
            copy = open(os.path.join(hand, name), 'rb').read()
            open(os.path.join(scratch, 'package', name), 'wb').write(copy)
    a = mirab65.run(os.path.join(scratch, 'package'))
    b = mirab65.run(hand)
    assert a.console == b.console
    assert_same_files(os.path.join(scratch, 'package'), hand)
    base = mirab65.run(copy_region(EXAMPLE, os.path.join(scratch, 'base')))
    assert not a.alternatives['XY_35A'].trip_ends.equals(base.alternatives['XY_35A'].trip_ends)


@pytest.mark.parametrize('name,table,column,value,why', [
    ('ZDATA1B.35A', None, 'hh0c', 1234567, 'too wide'),
    ('ZDATA1B.35A', None, 'hh0c', -123456, 'too wide'),
    ('ZDATA1B.35A', None, 'hh0c', 12.5, 'not a whole number'),
    ('ZDATA1B.35A', None, 'hh0c', 'many', 'not a number'),
    ('ZDATA1B.35A', None, 'pdup', float('nan'), 'not a number'),
    ('ZDATA1B.35A', None, 'pdup', 123.4, 'too wide'),
    ('ZDATA1B.35A', None, 'pdup', '0.5', 'not a number'),
    ('ZDATA3B.35A', 'generator', 'name', 'A NAME LONGER THAN TWENTY-FIVE', 'longer than'),
    ('ZDATA3B.35A', 'generator', 'name', 42, 'not a text'),
    ('RUN.CTL', None, 'zonesi', 12345, 'too wide'),
])
def test_a_value_that_does_not_fit_is_refused_and_nothing_written(scratch, name, table, column, value, why):
    inputs = mirab65.read_inputs(EXAMPLE)
    inputs.tables['ZDATA2XY.TEM'].loc[1, 'eind'] += 1  # a good edit in another file, not written either
    frame = inputs.tables[name] if table is None else inputs.tables[name][table]
    label = frame.index[min(2, len(frame) - 1)]
    frame[column] = frame[column].astype(object)
    frame.loc[label, column] = value
    target = os.path.join(scratch, 'out')
    with pytest.raises(ValueError) as raised:
        inputs.write(target)
    message = str(raised.value)
    assert name in message and column in message and repr(value) in message and why in message
    line = label + (list(frame.columns).index(column) if name == 'RUN.CTL' else 0)  # a record per line there
    assert ('zone %d (line %d)' % (frame.loc[label, 'zone'], line) if 'zone' in frame else 'line %d' % line) in message
    assert not os.path.exists(target)


def test_rows_cannot_be_added_or_removed(scratch):
    inputs = mirab65.read_inputs(EXAMPLE)
    households = inputs.tables['ZDATA1B.35A']
    households.drop(households.index[-1], inplace=True)
    with pytest.raises(ValueError, match='ZDATA1B.35A: rows were added or removed'):
        inputs.write(os.path.join(scratch, 'out'))
    assert not os.path.exists(os.path.join(scratch, 'out'))
