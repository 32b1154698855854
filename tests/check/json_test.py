#!/usr/bin/env python3
"""json_test.py MIRAB65 SOURCE_DIR WORK: --check --format json read back with the json module
against the text form of the same check.

A copy of the example region gets slips of several kinds: tabs on many lines of a file that both
alternatives read (a kind the text form cuts short), a rate typed with its point off, an
attraction record deleted, a line deleted from the area-type file (a note). The JSON document must
hold every finding of the text form, none cut short, each with its file, line (null for a whole
file), severity, kind, alternative (null for a file of several alternatives) and message; its
counts must be those of the text form's closing line, and its exit status that of --check.
Exits 77 (skipped) where the build has no JSON writer.
"""
import json
import os
import re
import shutil
import subprocess
import sys


def edit(path, change):
    with open(path, 'rb') as f:
        lines = f.read().decode('latin-1').split('\n')[:-1]
    change(lines)
    with open(path, 'wb') as f:
        f.write(('\n'.join(lines) + '\n').encode('latin-1'))


def main():
    mirab65, source, work = (os.path.abspath(a) for a in sys.argv[1:4])
    shutil.rmtree(work, ignore_errors=True)
    shutil.copytree(os.path.join(source, 'examples', 'region'), work)

    def tabs(lines):
        for k in range(12):
            lines[k] = '\t' + lines[k][1:]
    edit(os.path.join(work, 'ZDATA2XY.TEM'), tabs)

    def rate(lines):
        lines[4] = lines[4][:26] + ' 12.20' + lines[4][32:]
        del lines[110]
    edit(os.path.join(work, 'GRATEBXY.SYN'), rate)
    edit(os.path.join(work, 'ATXY_35.DAT'), lambda lines: lines.pop(8))

    text = subprocess.run([mirab65, '--check', 'RUN.CTL'], cwd=work, capture_output=True)
    js = subprocess.run([mirab65, '--check', '--format', 'json', 'RUN.CTL'], cwd=work, capture_output=True)
    if js.returncode == 2 and b'no JSON writer' in js.stderr:
        print('skipped: this build has no JSON writer')
        return 77
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    check(js.returncode == text.returncode == 1, 'exit statuses %d and %d' % (js.returncode, text.returncode))
    check(js.stderr == b'', 'standard error of --format json: %r' % js.stderr)
    doc = json.loads(js.stdout.decode('utf-8'))
    check(list(doc) == ['findings', 'warnings', 'notes'], 'members %r' % list(doc))
    findings = doc['findings']
    for f in findings:
        check(list(f) == ['file', 'line', 'severity', 'kind', 'alternative', 'message'], 'finding members %r' % list(f))
        check(f['severity'] in ('warning', 'note'), 'severity %r' % f['severity'])
        check(f['line'] is None or (isinstance(f['line'], int) and f['line'] > 0), 'line %r' % f['line'])
        check(f['alternative'] in (None, 'XY_35A', 'XY_40B'), 'alternative %r' % f['alternative'])

    closing = re.match(r'mirab65: (\d+) warnings? and (\d+) notes? in the inputs of RUN.CTL\n', text.stdout.decode())
    check(closing is not None, 'closing line %r' % text.stdout)
    if closing:
        check(doc['warnings'] == int(closing.group(1)), 'warnings %d' % doc['warnings'])
        check(doc['notes'] == int(closing.group(2)), 'notes %d' % doc['notes'])
    check(len(findings) == doc['warnings'] + doc['notes'], 'findings %d' % len(findings))
    check(sum(f['severity'] == 'note' for f in findings) == doc['notes'], 'notes among the findings')

    def line_of(f):
        place = '' if f['file'] is None else f['file'] + ('' if f['line'] is None else ':%d' % f['line']) + ': '
        return 'mirab65: %s: %s%s' % (f['severity'], place, f['message'])
    rendered = [line_of(f) for f in findings]
    cut = {}
    for line in text.stderr.decode('latin-1').splitlines():
        more = re.match(r'mirab65: warning: (\S+): and (\d+) more like the one above in this file \(lines ([\d, ]+)\)$', line)
        if more:
            cut[more.group(1)] = (int(more.group(2)), [int(n) for n in more.group(3).split(', ')])
            continue
        check(line in rendered, 'text line not in the JSON document: %s' % line)
    # The tabs, cut short in the text form, are every one in the document, with their lines.
    tab_lines = [f['line'] for f in findings if f['kind'] == 'tab']
    check(tab_lines == list(range(1, 13)), 'tab lines %r' % tab_lines)
    check(cut.get('ZDATA2XY.TEM') == (9, list(range(4, 13))), 'the cut line %r' % (cut.get('ZDATA2XY.TEM'),))
    # Both alternatives read the employment and rate files: a finding of both is no one
    # alternative's; the deleted record leaves out zones of each, told for each.
    for f in findings:
        if f['file'] == 'ZDATA2XY.TEM' or f['kind'] == 'rate-point':
            check(f['alternative'] is None, 'alternative of %s' % line_of(f))
        if f['file'] == 'ATXY_35.DAT':
            check(f['alternative'] == 'XY_35A' and f['severity'] == 'note' and f['kind'] == 'gap', 'the gap %r' % f)
    check(sorted(f['alternative'] for f in findings if f['kind'] == 'missing-rate') == ['XY_35A', 'XY_40B'],
          'the deleted record of each alternative')
    check(any(f['kind'] == 'rate-point' and f['line'] == 5 for f in findings), 'the rate typed with its point off')

    for f in failures:
        print('FAILED:', f)
    print('%d passed, %d failed' % (1 if not failures else 0, 1 if failures else 0))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
