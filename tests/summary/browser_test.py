#!/usr/bin/env python3
"""browser_test.py MIRAB65 SOURCE_DIR WORK_DIR: the summary page of the example region's run, opened
in headless Chromium.

Runs the program with --export on a copy of examples/region (alternatives XY 35A and XY 40B), and
once more on its first alternative alone, whose legacy files the full run replaces. Opens
summary.html in Chromium, takes a screenshot and the rendered DOM, and checks that every chart is
there with its numbers (against the statistics page of the report file GENXY.OUT and the files
PRODS.XY, ATTRS.XY and PBSCH.XY of each alternative), that nothing is drawn outside the page's
column at 1280 pixels, that no table is wider than the page's column there (its numbers would be
out of view), that the maps (drawn on the example's zone layer with a zone of no internal zone of
the region far off and a feature without a zone added) cover the region's zones alone, each fill
in the legend and no value in two classes, that a run against the first run's export directory
(--baseline) names both sides in its headings and titles with no table too wide, and that the
page loads nothing: no element or style names another
resource, and Chromium's network log holds no request of the page (a probe page that does fetch
shows that the log would hold one). The screenshot stays in WORK_DIR/summary-page.png.

Exit status 0 when every check passes, 1 when one fails, 77 (skipped) when Chromium is not
installed."""
import html
import html.parser
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

PURPOSES = ['HBW', 'HBSH', 'HBSR', 'HBSCH', 'HBUNV', 'HBO', 'NHBW', 'NHBO', 'AIRP', '4TIRE', 'SU', 'COMB']
ALTERNATIVES = ['XY 35A', 'XY 40B']
CSP = "default-src 'none'; style-src 'unsafe-inline'; img-src data:"

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
    return ok


def same(found, expected, what):
    return check(found == expected, '%s: the page has %r, expected %r' % (what, found, expected))


def n(value):
    """A whole number as the page writes it."""
    return '{:,}'.format(value)


# ---- the browser -------------------------------------------------------------------------------

def chromium():
    for name in (os.environ.get('CHROMIUM', ''), 'chromium', 'chromium-browser'):
        if name and shutil.which(name):
            return shutil.which(name)
    return None


def browse(browser, work, url, *actions, net_log=None):
    """Runs headless Chromium on `url` with a fresh profile; returns its standard output."""
    profile = tempfile.mkdtemp(dir=work, prefix='profile-')
    args = [browser, '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
            '--disable-background-networking', '--disable-component-update', '--disable-sync',
            '--hide-scrollbars', '--user-data-dir=' + profile]
    if net_log:
        args.append('--log-net-log=' + net_log)
    result = subprocess.run(args + list(actions) + [url], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=180, check=False)
    shutil.rmtree(profile, ignore_errors=True)
    if result.returncode != 0:
        raise RuntimeError('chromium %s ended with status %d: %s' % (' '.join(actions), result.returncode,
                                                                      result.stderr.decode(errors='replace')[-2000:]))
    return result.stdout.decode('utf-8')


def page_requests(net_log):
    """The URLs the page itself asked for: requests of a file:// initiator. The browser's own
    (updates, clock) have no origin as initiator."""
    with open(net_log, encoding='utf-8') as f:
        log = json.load(f)
    types = {v: k for k, v in log['constants']['logEventTypes'].items()}
    urls = []
    for event in log['events']:
        params = event.get('params') or {}
        if types.get(event['type']) != 'URL_REQUEST_START_JOB' or 'url' not in params:
            continue
        if params.get('initiator') != 'not an origin' or 'file://' in params.get('network_isolation_key', ''):
            urls.append(params['url'])
    return urls


def png_pixels(path):
    """Width, height and rows of RGB(A) bytes of an 8-bit, non-interlaced PNG."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise RuntimeError(path + ': not a PNG')
    pos, chunks, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            chunks.append(body)
        pos += 12 + length
    width, height, depth, color, _, _, interlace = header
    if depth != 8 or interlace != 0 or color not in (2, 6):
        raise RuntimeError(path + ': not an 8-bit RGB(A) PNG')
    step = 3 if color == 2 else 4
    raw = zlib.decompress(b''.join(chunks))
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(step, stride):
                row[i] = (row[i] + row[i - step]) & 255
        elif kind == 2:
            row = bytearray((a + b) & 255 for a, b in zip(row, previous))
        elif kind == 3:
            for i in range(stride):
                row[i] = (row[i] + ((row[i - step] if i >= step else 0) + previous[i]) // 2) & 255
        elif kind == 4:
            for i in range(stride):
                a = row[i - step] if i >= step else 0
                b = previous[i]
                c = previous[i - step] if i >= step else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(row)
        previous = row
    return width, height, step, rows


# ---- the rendered page -------------------------------------------------------------------------

VOID = {'area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'source', 'track', 'wbr'}


class Dom(html.parser.HTMLParser):
    """The tables (caption and rows of cell texts), the charts (title, bars and their tooltips),
    every element's attributes, the style text, and the order of charts and tables."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tables, self.charts, self.elements, self.order, self.maps = [], [], [], [], []
        self.shapes = {}  # each zone's shape, as the page defines it once for every map
        self.in_shapes = False
        self.map_depth = None  # the depth of the open stack at the map being read
        self.style = ''
        self.stack = []
        self.text = None  # the text being collected, with the kind of thing it belongs to

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        self.elements.append((tag, attrs))
        if tag == 'svg' and 'map' in attrs.get('class', '').split():
            self.map_depth = len(self.stack) + 1
        if tag not in VOID:
            self.stack.append(tag)
        if tag == 'table':
            self.tables.append({'caption': '', 'rows': []})
            self.order.append('table')
        elif tag == 'tr':
            self.tables[-1]['rows'].append([])
        elif tag in ('td', 'th') and self.tables and 'svg' not in self.stack:
            self.text = ['cell', '']
        elif tag == 'caption':
            self.text = ['caption', '']
        elif tag == 'svg' and 'map' in attrs.get('class', '').split():
            self.maps.append({'title': attrs.get('aria-label', ''), 'zones': [], 'fills': set(), 'legend': [],
                              'view': [float(v) for v in attrs.get('viewbox', '0 0 0 0').split()]})
        elif tag == 'svg' and 'zone-shapes' in attrs.get('class', '').split():
            self.in_shapes = True
        elif tag == 'path' and self.in_shapes and attrs.get('id', '').startswith('zs'):
            self.shapes[int(attrs['id'][2:])] = attrs.get('d', '')
        elif tag == 'use' and 'data-zone' in attrs and self.maps:
            self.maps[-1]['zones'].append(int(attrs['data-zone']))
            self.maps[-1]['fills'].add(attrs.get('fill'))
        elif tag == 'rect' and self.maps and 'svg' in self.stack and self.in_map():
            self.maps[-1]['legend'].append([attrs.get('fill'), ''])
        elif tag == 'text' and self.maps and self.in_map() and self.maps[-1]['legend']:
            self.text = ['legend', '']
        elif tag == 'svg':
            self.charts.append({'title': attrs.get('aria-label', ''), 'bars': []})
            self.order.append('svg')
        elif tag == 'rect' and 'chart-bar' in attrs.get('class', ''):
            self.charts[-1]['bars'].append('')
        elif tag == 'title' and self.stack[-2:-1] == ['rect'] and self.charts and self.charts[-1]['bars']:
            self.text = ['bar', '']
        elif tag == 'style':
            self.text = ['style', '']

    def in_map(self):
        return self.map_depth is not None and len(self.stack) > self.map_depth

    def handle_startendtag(self, tag, attrs):
        self.elements.append((tag, dict(attrs)))

    def handle_endtag(self, tag):
        if self.text and tag in ('td', 'th', 'caption', 'title', 'style', 'text'):
            kind, text = self.text
            text = ' '.join(text.split())
            if kind == 'cell':
                self.tables[-1]['rows'][-1].append(text)
            elif kind == 'caption':
                self.tables[-1]['caption'] = text
            elif kind == 'bar':
                self.charts[-1]['bars'][-1] = text
            elif kind == 'style':
                self.style += text
            elif kind == 'legend':
                self.maps[-1]['legend'][-1][1] = text
            self.text = None
        if tag == 'svg':
            if self.in_map() and len(self.stack) == self.map_depth:
                self.map_depth = None
            self.in_shapes = False
        while self.stack:
            if self.stack.pop() == tag:
                break

    def handle_data(self, data):
        if self.text:
            self.text[1] += data

    def table(self, caption, index=0):
        found = [t for t in self.tables if t['caption'] == caption]
        if not check(len(found) > index, 'no table "%s"' % caption):
            return {'caption': caption, 'rows': []}
        return found[index]

    def row(self, caption, heading, index=0):
        for cells in self.table(caption, index)['rows']:
            if cells and cells[0] == heading:
                return cells[1:]
        check(False, 'no row "%s" in the table "%s"' % (heading, caption))
        return []

    def tooltips(self):
        return {tip for chart in self.charts for tip in chart['bars']}


# ---- what the legacy files say -----------------------------------------------------------------

def trip_files(directory, zones):
    """Productions and attractions by zone and purpose from PRODS.XY and ATTRS.XY."""
    out = {}
    for name in ('PRODS.XY', 'ATTRS.XY'):
        table = {}
        with open(os.path.join(directory, name), encoding='ascii', newline='') as f:
            lines = f.read().split('\r\n')
        for line in lines:
            if not line:
                continue
            zone, record = int(line[2:7]), int(line[8:10])
            fields = [int(line[10 + 7 * k:17 + 7 * k]) for k in range(10 if record == 1 else 2)]
            table.setdefault(zone, []).extend(fields)
        check(sorted(table) == list(range(1, len(table) + 1)) and len(table) >= zones, name + ': zones out of order')
        out[name] = table
    return out['PRODS.XY'], out['ATTRS.XY']


def school_trips(directory):
    """The sum of the trips of PBSCH.XY (columns 14-20)."""
    with open(os.path.join(directory, 'PBSCH.XY'), encoding='ascii', newline='') as f:
        return sum(int(line[13:20]) for line in f.read().split('\r\n') if line.strip())


def report(directory):
    """The statistics page of GENXY.OUT (its labelled figures and the rows of its two household
    tables) and the balance factors of the production and attraction summaries."""
    with open(os.path.join(directory, 'GENXY.OUT'), encoding='ascii', newline='') as f:
        lines = f.read().split('\r\n')
    start = next(i for i, line in enumerate(lines) if 'TRIP GENERATION STATISTICS' in line)
    figures, households = {}, []
    for line in lines[start:]:
        m = re.match(r'^\s+(\S.*?)\s{2,}(-?\d+(?:\.\d+)?)\s*$', line)
        if m and not re.match(r'^\s*(\d\+?\s+AUTOS|TOTAL\s+\d)', line):
            figures[m.group(1)] = m.group(2)
        m = re.match(r'^\s*(\d\+?)?\s*(AUTOS|TOTAL)\s+([\d\s]+)$', line)
        if m:
            households.append([int(v) for v in m.group(3).split()])
    factors = {}
    for i, line in enumerate(lines):
        if line.startswith('BALANCE FACTOR') and line.strip() != 'BALANCE FACTOR':  # production summary
            values = line[40:].split()
            factors['NHBW origins'], factors['NHBO origins'] = values
        elif line.strip() == 'BALANCE FACTOR':  # attraction summary: the factors on the next line
            values = lines[i + 1].split()
            for purpose, value in zip(['HBW', 'HBSH', 'HBSR', 'HBO', 'NHBW', 'NHBO', 'AIRP', '4TIRE', 'SU', 'COMB'],
                                      values):
                factors[purpose] = value
    return figures, households[:5], households[5:10], factors


FIGURES = {  # the statistics page's label: the key figures' row
    'TOTAL OCCUPIED DWELLING UNITS': 'households (occupied dwelling units)',
    'TOTAL OCCUPIED DUS w/o  Children': 'without children',
    'TOTAL OCCUPIED DUS with Children': 'with children',
    'TOTAL POPULATION': 'population',
    'TOTAL POPULATION in HH w/o  Children': 'in households without children',
    'TOTAL POPULATION in HH with Children': 'in households with children',
    'TOTAL POPULATION PER DWELLING UNIT': 'population per household',
    'TOTAL VEHICLES': 'vehicles',
    'TOTAL WORKERS': 'workers',
    'TOTAL EMPLOYMENT': 'employment',
    'TOTAL INDUSTRIAL EMPLOYMENT': 'industrial',
    'TOTAL COMMERCIAL EMPLOYMENT': 'commercial',
    'TOTAL SERVICE EMPLOYMENT': 'service',
    'TOTAL EMPLOYMENT PER POPULATION': 'employment per population',
    'SERVICE TO TOTAL EMPLOYMENT': 'service to total employment',
    'TOTAL PUBLIC SCHOOL ENROLLMENT': 'public school enrollment',
    'TOTAL NON-PUBLIC SCHOOL ENROLLMENT': 'non-public school enrollment',
    'TOTAL Col-Univ ENROLLMENT': 'college/university enrollment',
    'TOTAL OCCUPIED Hotel/Motel UNITS': 'occupied hotel/motel units',
    'TOTAL HOME-BASED PRODS (PERSON TRIP ENDS)': 'home-based productions',
    'TOTAL HOME-BASED ATTRS (PERSON TRIP ENDS)': 'home-based attractions',
    'TOTAL PRODUCTIONS': 'productions',
    'TOTAL ATTRACTIONS': 'attractions',
    # The statistics page's label, with the note of what it counts.
    'INTERNAL PERSON TRIPS PER DWELLING UNIT':
        "internal person trips per household (the statistics page's label: all productions, trucks and external "
        "stations included, per household)",
    'INTERNAL PERSON TRIPS PER EMPLOYEE':
        "internal person trips per employee (the statistics page's label: all productions, trucks and external "
        "stations included, per employee)",
}


def check_alternative(dom, index, directory, zones):
    """The figures of alternative `index` on the page against its legacy files in `directory`."""
    name = ALTERNATIVES[index]
    figures, by_workers, by_persons, factors = report(directory)
    key = 'Key figures by alternative'
    check(len(figures) >= len(FIGURES), '%s: the statistics page has only %d figures' % (name, len(figures)))
    for label, heading in FIGURES.items():
        if check(label in figures, '%s: no "%s" on the statistics page' % (name, label)):
            cells = dom.row(key, heading)
            same(cells[index].replace(',', '') if len(cells) > index else None, figures[label],
                 '%s, %s' % (name, heading))

    # Households by cell: the statistics page's rows (without children, then with) against the
    # page's four tables, each with a total column per alternative.
    autos = ['0 autos', '1 auto', '2 autos', '3+ autos', 'all']
    for rows, words, width in ((by_workers, 'workers', 4), (by_persons, 'persons', 5)):
        for children, suffix in ((0, 'without children'), (1, 'with children')):
            caption = 'Households by autos and %s, %s (households)' % (words, suffix)
            for r, heading in enumerate(autos):
                cells = dom.row(caption, heading)[index * width:(index + 1) * width]
                expected = [n(v) for v in rows[r][children * width:(children + 1) * width]] if r < len(rows) else []
                same(cells, expected, '%s, %s, %s' % (name, caption, heading))

    prods, attrs = trip_files(directory, zones)
    trips = 'Productions and attractions by purpose, balanced (trip ends per day)'
    tips = dom.tooltips()
    for k, purpose in enumerate(PURPOSES):
        p = sum(prods[z][k] for z in prods)
        a = sum(attrs[z][k] for z in attrs)
        heading = next(r[0] for r in dom.table(trips)['rows'] if r and r[0].split()[:1] == [purpose])
        same(dom.row(trips, heading)[2 * index:2 * index + 2], [n(p), n(a)], '%s, %s trips' % (name, purpose))
        for end, value in (('productions', p), ('attractions', a)):
            tip = '%s, %s %s: %s trips' % (purpose, name, end, n(value))
            check(tip in tips, 'no bar "%s"' % tip)
    balance = 'Balance factors by purpose'
    for purpose, value in factors.items():
        same(dom.row(balance, purpose)[1 + index], value, '%s, balance factor of %s' % (name, purpose))

    # The ten internal zones with the most trip ends, in order, with their trip ends.
    for table, end in ((prods, 'productions'), (attrs, 'attractions')):
        totals = sorted(((-sum(table[z]), z) for z in range(1, zones + 1)))[:10]
        rows = dom.table('Ten internal zones with the most ' + end, index)['rows'][1:]
        same([(r[0], r[2]) for r in rows], [('zone %d' % z, n(-t)) for t, z in totals], '%s, top ten %s' % (name, end))
        for t, z in totals:
            check('zone %d: %s' % (z, n(-t)) in tips, '%s: no bar for zone %d' % (name, z))

    # Public school trips: the trip table holds no school type, so its total; the enrollment by type.
    school = 'Public school trips by school type (trips per day)'
    same(dom.row(school, 'all public schools')[3 * index + 1:3 * index + 2], [n(school_trips(directory))],
         '%s, public school trips' % name)
    for kind, heading in (('Grade School ', 'grade school'), ('Middle School', 'middle school'),
                          ('High  School ', 'high school')):
        label = 'Public %s ENROLLMENT' % kind
        if check(label in figures, '%s: no "%s" on the statistics page' % (name, label)):
            same(dom.row(school, heading)[3 * index:3 * index + 1], [n(int(figures[label]))],
                 '%s, %s enrollment' % (name, heading))
    return [sum(prods[z][k] for z in prods) for k in range(12)]


def check_page(dom, page_html):
    expected = ['Productions and attractions by purpose, balanced',
                'Change of productions by purpose (balanced) against XY 35A (base)',
                'Change of attractions by purpose (balanced) against XY 35A (base)',
                'Internal zones with the largest changes of trip ends, XY 40B against XY 35A (base)',
                'Balance factors by purpose',
                'Households by autos and workers, without children',
                'Households by autos and workers, with children',
                'Households by autos and persons, without children',
                'Households by autos and persons, with children']
    for name in ALTERNATIVES:
        expected += ['Home-based productions per household across the zones, ' + name,
                     'Ten internal zones with the most productions, ' + name,
                     'Ten internal zones with the most attractions, ' + name]
    expected.append('Public school trips by school type')
    same([c['title'] for c in dom.charts], expected, 'the charts')
    for chart in dom.charts:
        check(chart['bars'] and all(chart['bars']), '"%s": no bars, or a bar without its value' % chart['title'])
    # After each chart a table, before the next chart.
    order = ''.join('c' if o == 'svg' else 't' for o in dom.order)
    check('cc' not in order and not order.endswith('c'), 'a chart without a table under it: ' + order)

    # The histogram counts every zone the table under it counts.
    for index, name in enumerate(ALTERNATIVES):
        chart = next(c for c in dom.charts if c['title'].endswith('across the zones, ' + name))
        counted = sum(int(re.search(r': ([\d,]+) zones?$', tip).group(1).replace(',', '')) for tip in chart['bars'])
        zones = dom.row('Home-based productions per household of the zones', 'per household', index)
        same(zones[:1], [n(counted)], '%s, zones in the histogram' % name)

    # Nothing to load: no element that fetches, no link out of the page (a map's <use> names a
    # shape of the page itself), no url() but to the page's own patterns, the policy that forbids
    # any fetch.
    for tag, attrs in dom.elements:
        check(tag not in ('script', 'img', 'link', 'iframe', 'object', 'embed', 'video', 'audio', 'source', 'image',
                          'base', 'form'), 'a <%s> element' % tag)
        check(tag != 'use' or attrs.get('href', '').startswith('#'), 'a <use> of something outside the page')
        for key, value in attrs.items():
            value = value or ''
            check(key not in ('src', 'srcset', 'xlink:href', 'action', 'poster', 'data', 'background'),
                  '<%s %s="%s">' % (tag, key, value))
            check(key != 'href' or value.startswith('#'), 'a link out of the page: <%s href="%s">' % (tag, value))
            check('url(' not in value or re.fullmatch(r'url\(#[\w-]+\)', value.strip()) is not None,
                  '<%s %s="%s">' % (tag, key, value))
    check('url(' not in dom.style and '@import' not in dom.style, 'the style names another resource')
    check(('meta', {'http-equiv': 'Content-Security-Policy', 'content': CSP}) in dom.elements,
          'no Content-Security-Policy that forbids fetching')
    check(page_html.startswith('<!DOCTYPE html>') and '<meta charset="utf-8">' in page_html, 'doctype or charset')


def check_screenshot(path):
    """The page at 1280 pixels (at half scale): something drawn, nothing outside its column."""
    width, height, step, rows = png_pixels(path)
    same(width, 640, 'the width of the screenshot')
    def white(x, row):
        return all(v >= 250 for v in row[x * step:x * step + 3])
    drawn = sum(1 for row in rows for x in range(width) if not white(x, row))
    check(drawn > width * height // 50, 'the screenshot is nearly blank')
    # The page's column is at most 1060 pixels wide, centred: 110 pixels on each side stay white.
    margin = 110 // 2 - 1
    outside = [(x, y) for y, row in enumerate(rows) for x in list(range(margin)) + list(range(width - margin, width))
               if not white(x, row)]
    check(not outside, 'drawn outside the page column at 1280 pixels (half scale), first at %r' % (outside[:3],))


def overflowing_tables(browser, work, page_html):
    """The captions of the tables wider than their box at 1280 pixels. The page allows no script, so
    a copy without its security policy and with one measuring script is laid out instead; the
    script writes what it finds into the dumped DOM."""
    copy = re.sub(r'<meta http-equiv="Content-Security-Policy"[^>]*>', '', page_html)
    script = ("<script>document.body.setAttribute('data-overflow', [...document.querySelectorAll('.table-box')]"
              ".filter(b => b.scrollWidth > b.clientWidth + 1)"
              ".map(b => { const c = b.querySelector('caption'); return c ? c.textContent : '(no caption)'; })"
              ".join('|'))</script>")
    check('</body>' in copy, 'the page has no </body>')
    measured = os.path.join(work, 'measure.html')
    with open(measured, 'w', encoding='utf-8') as f:
        f.write(copy.replace('</body>', script + '</body>'))
    found = re.search(r'data-overflow="([^"]*)"', browse(browser, work, 'file://' + measured, '--dump-dom',
                                                          '--window-size=1280,16000'))
    check(found is not None, 'the measuring script did not run')
    return [c for c in html.unescape(found.group(1)).split('|') if c] if found else []


def shape_box(d):
    """The bounding box (x0, y0, x1, y1) of a shape's path data: rings of "M x y l dx dy ... z"."""
    xs, ys = [], []
    for ring in re.findall(r'M([^z]*)z', d):
        numbers = [int(v) for v in re.findall(r'-?[0-9]+', ring)]
        x, y = numbers[0], numbers[1]
        xs.append(x)
        ys.append(y)
        for dx, dy in zip(numbers[2::2], numbers[3::2]):
            x, y = x + dx, y + dy
            xs.append(x)
            ys.append(y)
    return min(xs), min(ys), max(xs), max(ys)


def label_range(label):
    """The values a legend label stands for: (low, high), or None for words ("none", "not an ...")."""
    numbers = [float(v.replace(',', '')) for v in re.findall(r'[-+]?[0-9][0-9,]*(?:\.[0-9]+)?', label)]
    if label == 'none' or label == 'no change':
        return (0.0, 0.0)
    if not numbers or not re.match(r'^[-+]?[0-9]', label):
        return None
    return (numbers[0], numbers[-1])


def check_maps(dom, layer, alternatives, region):
    """Every map draws every zone of the region in the layer once, over their extent alone (the
    layer's stray polygon of no zone of the region neither drawn nor in it); its legend shows
    every fill it draws and no other; no value falls in two classes, and a class of one value is
    labelled as that value."""
    with open(layer, encoding='utf-8') as f:
        zones = sorted(z for z in (feature['properties'].get('zone') for feature in json.load(f)['features'])
                       if z is not None and 1 <= z <= region)
    # Each alternative: productions, attractions and households, and productions and attractions
    # of the four purpose groups; the one pair: the change of all purposes and of each group.
    same(len(dom.maps), 11 * alternatives + 5, 'the number of maps')
    same(sorted(dom.shapes), zones, 'the zones whose shapes the page defines')
    boxes = [shape_box(d) for d in dom.shapes.values()]
    extent = (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes))
    for m in dom.maps:
        title = m['title']
        same(sorted(m['zones']), zones, 'the zones of the map "%s"' % title)
        width = m['view'][2]
        check(extent[0] <= 1 and extent[1] <= 1 and width - 2 <= extent[2] <= width,
              'the map "%s": its zones span %r of a view box %r wide: the extent is not theirs' % (title, extent, width))
        legend = [fill for fill, _ in m['legend']]
        same(sorted(set(legend)), sorted(m['fills']), 'the fills in the legend of "%s"' % title)
        same(len(legend), len(set(legend)), 'the legend entries of "%s"' % title)
        ranges = []
        for _, label in m['legend']:
            check(not re.search(r'(-?[0-9][0-9,]*) to \+?\1$', label), 'the map "%s" has a class "%s"' % (title, label))
            r = label_range(label)
            if r:
                check(all(r[1] < o[0] or o[1] < r[0] for o in ranges),
                      'the map "%s": the class "%s" shares a value with another' % (title, label))
                ranges.append(r)


def check_baseline_page(binary, browser, work, source, earlier):
    """A run against the earlier run's export directory (--baseline): its page names the baseline
    by its run and day and this run's alternatives as this run's, in the headings of its tables and
    the titles of its charts, and none of its tables is wider than the page column for it."""
    again = os.path.join(work, 'again')
    shutil.copytree(os.path.join(source, 'examples', 'region'), again)
    run = subprocess.run([binary, '--export', 'out', '--baseline', earlier, 'RUN.CTL'], cwd=again,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120, check=False)
    if not check(run.returncode == 0, 'the run with --baseline ended with status %d: %s' % (run.returncode, run.stderr)):
        return
    with open(os.path.join(earlier, 'manifest.json'), encoding='utf-8') as f:
        manifest = json.load(f)
    page = os.path.join(again, 'out', 'summary.html')
    dom = Dom()
    dom.feed(browse(browser, work, 'file://' + page, '--dump-dom'))
    named = 'baseline XY 35A (run %s, %s)' % (manifest['run_id'], manifest['started'][:10])
    same(dom.row('Alternatives and their bases', 'XY 40B (this run)')[:1], ['baseline XY 40B' + named[15:]],
         'the base of XY 40B in the table of pairs')
    caption = 'Productions by purpose (trip ends per day) and their change against ' + named
    heads = dom.table(caption)['rows'][:1]
    same(heads, [['', named, 'XY 35A (this run)']], 'the headings of "%s"' % caption)
    check('Change of productions by purpose (balanced) against ' + named in [c['title'] for c in dom.charts],
          'no chart titled against ' + named)
    wide = overflowing_tables(browser, work, open(page, encoding='utf-8').read())
    check(not wide, 'tables of the page with a baseline wider than the page column at 1280 pixels: %r' % wide)


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    binary, source, work = (os.path.abspath(a) for a in sys.argv[1:])
    browser = chromium()
    if not browser:
        print('SKIPPED: chromium is not installed')
        return 77
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    work = os.path.abspath(work)

    # The run of both alternatives, and the first alone for its own legacy files.
    both = os.path.join(work, 'region')
    first = os.path.join(work, 'first')
    shutil.copytree(os.path.join(source, 'examples', 'region'), both)
    shutil.copytree(os.path.join(source, 'examples', 'region'), first)
    with open(os.path.join(both, 'RUN.CTL'), encoding='ascii', newline='') as f:
        control = f.read().split('\n')
    with open(os.path.join(first, 'FIRST.CTL'), 'w', encoding='ascii', newline='') as f:
        f.write('\n'.join(control[:6] + ['99', '']))
    # With a zone layer where the program can read one: the maps. The layer has a zone that is
    # none of the region's, far off, and a feature without a zone number.
    version = subprocess.run([binary, '--version'], stdout=subprocess.PIPE, check=True).stdout.decode()
    layer = os.path.join(both, 'zones.geojson')
    with open(layer, encoding='utf-8') as f:
        collection = json.load(f)
    far = [[[20.0, 60.0], [20.1, 60.0], [20.1, 60.1], [20.0, 60.1], [20.0, 60.0]]]
    collection['features'] += [{'type': 'Feature', 'properties': {'zone': 999}, 'geometry': {'type': 'Polygon', 'coordinates': far}},
                               {'type': 'Feature', 'properties': {'zone': None},
                                'geometry': {'type': 'Polygon', 'coordinates': far}}]
    with open(layer, 'w', encoding='utf-8') as f:
        json.dump(collection, f)
    maps = 'Zone layers: built in' in version
    for directory, name in ((both, 'RUN.CTL'), (first, 'FIRST.CTL')):
        extra = ['--zones', 'zones.geojson'] if maps and directory == both else []
        run = subprocess.run([binary, '--export', 'out'] + extra + [name], cwd=directory, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, timeout=120, check=False)
        if run.returncode != 0:
            print('FAILED: mirab65 %s ended with status %d: %s' % (name, run.returncode, run.stderr.decode()))
            return 1
    page = os.path.join(both, 'out', 'summary.html')
    url = 'file://' + page
    net_log = os.path.join(work, 'net-log.json')
    dom_text = browse(browser, work, url, '--dump-dom', net_log=net_log)
    shot = os.path.join(work, 'summary-page.png')
    browse(browser, work, url, '--screenshot=' + shot, '--window-size=1280,16000')
    small = os.path.join(work, 'summary-page-half.png')
    browse(browser, work, url, '--screenshot=' + small, '--window-size=1280,16000', '--force-device-scale-factor=0.5')

    # The network log sees a page's fetch: a probe page that fetches shows up in it.
    probe = os.path.join(work, 'probe.html')
    with open(probe, 'w', encoding='utf-8') as f:
        f.write('<!DOCTYPE html><html><head><meta charset="utf-8"><title>probe</title></head>'
                '<body><img src="http://127.0.0.1:9/probe.png" alt=""></body></html>')
    probe_log = os.path.join(work, 'probe-net-log.json')
    browse(browser, work, 'file://' + probe, '--dump-dom', net_log=probe_log)
    check('http://127.0.0.1:9/probe.png' in page_requests(probe_log),
          'the network log does not show the probe page\'s fetch: the check of the page would see nothing')
    requests = page_requests(net_log)
    check(not requests, 'the page asked for %r' % requests)

    dom = Dom()
    dom.feed(dom_text)
    with open(page, encoding='utf-8') as f:
        check_page(dom, f.read())
    zones = [int(control[2]), int(control[9])]
    base = check_alternative(dom, 0, first, zones[0])
    later = check_alternative(dom, 1, both, zones[1])
    change = 'Productions by purpose (trip ends per day) and their change against XY 35A (base)'
    for k, purpose in enumerate(PURPOSES):
        diff = later[k] - base[k]
        percent = ('+' if diff > 0 else '') + '{:,.1f}'.format(100.0 * diff / base[k]) if base[k] else 'n/a'
        same(dom.row(change, purpose), [n(base[k]), n(later[k]), ('+' if diff > 0 else '') + n(diff), percent],
             'change of ' + purpose)
    if maps:
        check_maps(dom, layer, len(ALTERNATIVES), max(zones))
        for words in ('Zones of the layer that are no internal zone of the region (zones 1 to 38), not drawn and outside '
                      "the maps' extent: 999 (1 zone, 1 polygon).", '1 feature of the layer has no zone number: not drawn.'):
            check(words in html.unescape(dom_text), 'the maps do not say: ' + words)
    check_screenshot(small)
    wide = overflowing_tables(browser, work, open(page, encoding='utf-8').read())
    check(not wide, 'tables wider than the page column at 1280 pixels: %r' % wide)
    check_baseline_page(binary, browser, work, source, os.path.join(both, 'out'))
    check(os.path.getsize(shot) > 200000, 'the screenshot is nearly blank')

    if failures:
        for f in failures:
            print('FAILED: ' + f)
        print('%d checks failed; the page: %s, its screenshot: %s' % (len(failures), page, shot))
        return 1
    print('passed: %d charts, %d tables; the screenshot: %s' % (len(dom.charts), len(dom.tables), shot))
    return 0


if __name__ == '__main__':
    sys.exit(main())
