#!/usr/bin/env python3
"""Independent recomputation of a whole run of the example region, used to check the expected files
of the end-to-end test by hand.

It re-derives every output file of a run (both alternatives of RUN.CTL in order, state carried from
one to the next) from the input files alone, following the model's written rules step by step, and
compares its results with the files a run of the program left in a directory. It shares no code with
the program. Single-precision steps are rounded to IEEE single after every operation (struct
round trip; a +, -, x or / of two singles done in double and rounded once is the correctly rounded
single result); double-precision steps use Python floats.

Usage: verify_example.py REGION_DIR RUN_DIR [--trace ZONE ...] [--write DIR]

  REGION_DIR  the example region's input files (examples/region)
  RUN_DIR     a directory where the program ran on a copy of them (RUN.CTL), holding its output
              files and its console in stdout.txt
  --trace     print the intermediate values of these internal zones of the last alternative
  --write     also write the recomputed files to DIR

Exit status 0 when every recomputed file equals the program's (the title page's banner and clock
line excepted: they are checked for their shape only), 1 otherwise.
"""
import argparse
import math
import os
import re
import struct
import sys

# ------------------------------------------------------------------------------------------------
# Numbers


def f32(x):
    """The single-precision value nearest x."""
    return struct.unpack('<f', struct.pack('<f', x))[0]


def fadd(a, b):
    return f32(a + b)


def fsub(a, b):
    return f32(a - b)


def fmul(a, b):
    return f32(a * b)


def fdiv(a, b):
    return f32(a / b)


SP_0_01 = f32(0.01)
SP_0_001 = f32(0.001)
SP_1EM4 = f32(0.0001)
SP_1EM5 = f32(0.00001)
SP_1EM6 = f32(0.000001)


def trunc(x):
    return int(math.trunc(x))


# ------------------------------------------------------------------------------------------------
# Fixed-column reading


def read_lines(path):
    with open(path, 'rb') as f:
        data = f.read().decode('latin-1')
    lines = data.split('\n')
    if lines and lines[-1] == '':
        lines.pop()
    return [l[:-1] if l.endswith('\r') else l for l in lines]


def col(line, a, b):
    return line[a - 1:b].ljust(b - a + 1)


def rint(text):
    t = text.replace(' ', '')
    if t in ('', '+', '-'):
        return 0
    if not re.fullmatch(r'[+-]?\d+', t):
        raise ValueError('not an integer: %r' % text)
    return int(t)


def rreal(text, d):
    t = text.replace(' ', '')
    if t in ('', '+', '-'):
        return 0.0
    if '.' in t or 'E' in t.upper() or 'D' in t.upper():
        return f32(float(t.upper().replace('D', 'E')))
    return f32(int(t) / 10 ** d)


# ------------------------------------------------------------------------------------------------
# Fixed-column writing


def I(v, w):
    s = str(int(v))
    return '*' * w if len(s) > w else s.rjust(w)


def F(v, w, d):
    s = '%.*f' % (d, v)
    if len(s) > w:
        if s.startswith('0.'):
            s = s[1:]
        elif s.startswith('-0.'):
            s = '-' + s[2:]
    return '*' * w if len(s) > w else s.rjust(w)


def A(text, w):
    return text.rjust(w) if w > len(text) else text[:w]


def X(n):
    return ' ' * n


def free(*items):
    """A free-form line: a blank, then the items (texts as they are, integers in 12 columns)."""
    if not items:
        return ''
    out = ' '
    for it in items:
        out += I(it, 12) if isinstance(it, int) else it
    return out


def free_real(x):
    """A real item of a free-form line: 15 columns, 7 significant digits."""
    ax = abs(x)
    if 0.1 <= ax < 1e7:
        k = 0 if ax < 1 else len(str(int(ax)))
        s = '%.*f' % (7 - k, x)
    else:
        s = '%.6E' % x
    return s.rjust(15)


FF = '\x0c'
PURPOSES = range(1, 13)


# ------------------------------------------------------------------------------------------------
# The model


class Model:
    def __init__(self, region):
        self.dir = region
        self.console = []
        self.zap_lines = []
        self.files = {}
        # state kept across alternatives
        self.kterm = {}
        self.xw = {}   # zone -> [class][cell 1..12] (index 0 unused)
        self.xp = {}
        self.vshr = [[0.0] * 4 for _ in range(2)]
        self.wshr = [[0.0] * 3 for _ in range(2)]
        self.pshr = [[0.0] * 4 for _ in range(2)]
        self.curves = {'V': {}, 'W': {}, 'P': {}}
        self.avg = {'V': [0.0, 0.0], 'W': [0.0, 0.0], 'P': [0.0, 0.0]}
        self.enprat = 0.0
        self.spgen = {}  # slot -> dict
        self.trace = {}

    def path(self, name):
        return os.path.join(self.dir, name)

    def say(self, line):
        self.console.append(line)

    # ---- run driver ----------------------------------------------------------------------------
    def run(self, control='RUN.CTL'):
        lines = read_lines(self.path(control))
        self.say('')
        self.say(' *** MIRAB65 TRIP GENERATION')
        self.say('')
        self.say(' +--------+---------+---------+')
        self.say(' |  AREA  |  YRALT  |  ZONES  |')
        self.say(' +--------+---------+---------+')
        pos = 0
        while pos < len(lines):
            rec = [lines[pos + k] if pos + k < len(lines) else None for k in range(7)]
            pos += 7
            self.area = col(rec[0], 1, 2)
            self.yralt = col(rec[1], 1, 3)
            self.zonesi = rint(col(rec[2], 1, 4))
            self.zonesa = rint(col(rec[3], 1, 4))
            self.zone1 = rint(col(rec[4], 1, 4))
            self.title = col(rec[5], 1, 80)
            self.say(' |   ' + self.area + '   |   ' + self.yralt + '   |  ' + I(self.zonesi, 4) + '   |')
            self.say('')
            self.say('')
            sep = col(rec[6], 1, 2)
            self.alternative()
            if sep == '99':
                break
        self.say(' +--------+---------+---------+')
        self.say('')
        self.files['ZAP.TEM'] = self.zap_lines

    def alternative(self):
        self.scen = 'BASE    '
        prof = read_lines(self.path('PROFILE.MAS'))
        for i, l in enumerate(prof):
            if col(l, 2, 9) == 'SCENARIO':
                self.scen = col(prof[i + 1], 1, 8)
        self.gen = []
        self.stp60()
        self.readat65()
        self.readspgn()
        self.readrate()
        self.makeseed()
        self.report1()
        self.calcpa65()
        self.adjpa65()
        self.school65()
        self.report2()
        self.a1deck65()

    # ---- reference-zone table ------------------------------------------------------------------
    def stp60(self):
        blocks = {(1, 2): (4, 4), (1, 3): (21, 5), (1, 4): (42, 5), (1, 5): (63, 5),
                  (0, 1): (85, 3), (0, 2): (98, 4), (0, 3): (115, 5), (0, 4): (136, 5),
                  (0, 5): (157, 5)}
        where = {}  # position -> (class, worker cell, person cell)
        for (c, p), (s, g) in blocks.items():
            for a in range(4):
                for w in range(g - 1):
                    where[s + 1 + a * g + w] = (c, 3 * a + min(w, 2) + 1, 4 * a + min(p, 4))
        counts = {}
        for l in read_lines(self.path('STP60' + self.area + '.SYN')):
            ref = rint(col(l, 27, 30)) if col(l, 30, 30).isdigit() else rint(col(l, 26, 29))
            if ref > 9000:
                continue
            cw, cp = counts.setdefault(ref, ([[0.0] * 13 for _ in range(2)], [[0.0] * 17 for _ in range(2)]))
            for k in range(1, 177):
                n = rint(col(l, 21 + 10 * k, 30 + 10 * k))
                if k in where:  # the unused positions take no part
                    c, wc, pc = where[k]
                    cw[c][wc] = fadd(cw[c][wc], float(n))
                    cp[c][pc] = fadd(cp[c][pc], float(n))
        self.stp_records = {}
        for ref in sorted(counts):
            cw, cp = counts[ref]
            groups = [cw[0][1:13], cw[1][1:13], cp[0][1:17], cp[1][1:17]]
            tem = []
            for g in groups:
                tot = 0.0
                for v in g:
                    tot = fadd(tot, v)
                if tot == 0.0:
                    tot = 1.0
                tem += [fdiv(fmul(v, 100.0), tot) for v in g]
            s = 0.0
            for v in tem:
                s = fadd(s, v)
            if s > 0:
                # the seed goes through the text work file: two decimals
                self.stp_records[ref] = [f32(float(F(v, 6, 2))) for v in tem]

    # ---- zonal data ----------------------------------------------------------------------------
    def readat65(self):
        self.at = {}
        for n, l in enumerate(read_lines(self.path('AT' + self.area + '_' + self.yralt[:2] + '.DAT'))):
            if n >= 9999:
                break
            if len(l[:72].rstrip()) <= 1:
                continue
            z = rint(col(l, 1, 4))
            if z > self.zonesi:
                break
            self.at[z] = rint(col(l, 10, 11))
            self.kterm[z] = rint(col(l, 14, 14))
        zd = read_lines(self.path('ZDATA1B.' + self.yralt))
        self.z = {}
        for i in range(1, self.zonesi + 1):
            l = zd[i - 1]
            f = [rint(col(l, 1 + 6 * k, 6 + 6 * k)) for k in range(11)]
            assert f[0] == i
            self.z[i] = dict(rtaz=f[1], hh0c=f[2], hhwc=f[3], v0c=f[4], vwc=f[5], w0c=f[6], wwc=f[7],
                             p0c=f[8], pwc=f[9], hmoc=f[10], exurb=rint(col(l, 67, 69)),
                             bhmoc=rint(col(l, 124, 129)), rhmoc=rint(col(l, 130, 135)),
                             mhmoc=rint(col(l, 136, 141)))
        ze = read_lines(self.path('ZDATA2' + self.area + '.TEM'))
        for i in range(1, self.zonesi + 1):
            l = ze[i - 1]
            assert rint(col(l, 5, 8)) == i
            self.z[i].update(eind=rint(col(l, 9, 14)), ecom=rint(col(l, 15, 20)), eser=rint(col(l, 21, 26)),
                             etot=rint(col(l, 27, 32)), popk=rint(col(l, 39, 42)), ppk=rint(col(l, 43, 46)))

    def readspgn(self):
        for s in range(1, self.zonesa + 1):
            if s in self.spgen:
                self.spgen[s]['zone'] = 0
        self.plane = {}
        d = 1
        for l in read_lines(self.path('ZDATA3B.' + self.yralt)):
            t = col(l, 1, 1)
            text = col(l, 2, 107)
            if t in 'Cc' and t != ' ':
                continue
            if t == '3':
                g = dict(zone=rint(text[3:7]), fl1=text[7], fl2=text[8], trips=rint(text[9:15]),
                         pct=[None] + [rint(text[15 + 3 * k:18 + 3 * k]) for k in range(12)],
                         items=[rint(text[51 + 5 * m:56 + 5 * m]) for m in range(6)],
                         comment=text[81:106])
                self.spgen[d] = g
                if g['zone'] == 0:
                    break
                d += 1
            elif t == 'A':
                self.plane[rint(text[3:7])] = rint(text[7:15])
            else:
                break

    def generators(self, zone):
        return [self.spgen[s] for s in sorted(self.spgen) if self.spgen[s]['zone'] == zone]

    def readrate(self):
        self.pratew = {}
        self.pratep = {}
        self.hm = {k: [0.0] * 4 for k in PURPOSES}  # HMBRAT, HMLRAT, HMMRAT, HOTRAT
        self.arate = {}
        self.orate = {}
        for l in read_lines(self.path('GRATEB' + self.area + '.SYN')):
            t = col(l, 1, 1).upper()
            if t == 'P':
                p, k, a = (rint(col(l, 2 + 6 * m, 7 + 6 * m)) for m in range(3))
                r = [rreal(col(l, 21 + 6 * m, 26 + 6 * m), 3) for m in range(5)]
                if p in (1, 7) and 3 * a + 1 <= 20:
                    for w in range(3):
                        self.pratew[(p, 3 * a + 1 + w, k)] = r[w]
                elif p not in (1, 7) and 4 * a + 1 <= 20:
                    if p == 9:
                        self.enprat = r[0]
                    else:
                        for q in range(4):
                            self.pratep[(p, 4 * a + 1 + q, k)] = r[q]
                else:
                    self.hm[p] = [r[0], r[1], r[2], r[4]]
            elif t in 'AO' and t != ' ':
                p = rint(col(l, 2, 7))
                at = rint(col(l, 8, 10))
                r = [rreal(col(l, 12 + 6 * m, 17 + 6 * m), 3) for m in range(7)]
                (self.arate if t == 'A' else self.orate)[(p, at)] = [None] + r
            elif t == 'V':
                k = rint(col(l, 2, 6))
                self.avg['V'][k] = rreal(col(l, 7, 14), 5)
                self.avg['W'][k] = rreal(col(l, 15, 22), 5)
                self.avg['P'][k] = rreal(col(l, 23, 30), 5)
            elif t == 'D':
                k = rint(col(l, 6, 6))
                v, w, p = rint(col(l, 10, 10)), rint(col(l, 14, 14)), rint(col(l, 18, 18))
                c = [rreal(col(l, 19 + 10 * m, 28 + 10 * m), 6) for m in range(4)]
                if col(l, 14, 14) != ' ':
                    self.curves['W'][(k, w)] = c
                elif col(l, 18, 18) != ' ':
                    self.curves['P'][(k, p)] = c
                else:
                    self.curves['V'][(k, v)] = c

    def pw(self, p, j, k):
        return self.pratew.get((p, j, k), 0.0)

    def pp(self, p, j, k):
        return self.pratep.get((p, j, k), 0.0)

    def ar(self, p, v, at):
        return self.arate.get((p, at), [0.0] * 8)[v]

    def orr(self, p, v, at):
        return self.orate.get((p, at), [0.0] * 8)[v]

    # ---- stratification ------------------------------------------------------------------------
    def getcurv(self, x, fam):
        out = []
        for k in (0, 1):
            a = fsub(x[k], self.avg[fam][k])
            raw = [0.0] * 5
            for v in range(5):
                if fam == 'P' and v == 0:
                    continue
                c1, c2, c3, c4 = self.curves[fam].get((k, v), [0.0] * 4)
                raw[v] = fadd(fmul(fadd(fmul(fadd(fmul(c4, a), c3), a), c2), a), c1)
            if fam == 'W':
                raw[2] = fadd(raw[2], raw[3])
            raw = [0.0 if s < 0 else s for s in raw]
            q = fadd(fadd(fadd(fadd(raw[2], raw[1]), raw[3]), raw[4]), raw[0])
            if q > SP_1EM6:
                raw = [fdiv(fmul(s, 100.0), q) for s in raw]
            out.append(raw)
        return out

    def getsum(self, seedw, seedp, avgs):
        sv, sw, sp = [], [], []
        for k in (0, 1):
            sv.append([fadd(fadd(seedw[k][3 * a + 1], seedw[k][3 * a + 2]), seedw[k][3 * a + 3]) for a in range(4)])
            row = []
            for w in range(3):
                s = 0.0
                for a in range(4):
                    s = fadd(s, seedw[k][3 * a + w + 1])
                row.append(s)
            sw.append(row)
            row = [0.0]
            for p in range(1, 5):
                s = 0.0
                for a in range(4):
                    s = fadd(s, seedp[k][4 * a + p])
                row.append(s)
            sp.append(row)
        zv = self.getcurv(avgs[0:2], 'V')
        zw = self.getcurv(avgs[2:4], 'W')
        zp = self.getcurv(avgs[4:6], 'P')
        for _ in range(5):
            av = [fdiv(fadd(fadd(fmul(2.0, sv[k][2]), sv[k][1]), fmul(f32(3.2), sv[k][3])), 100.0) for k in (0, 1)]
            aw = [fdiv(fadd(fmul(f32(2.2), sw[k][2]), sw[k][1]), 100.0) for k in (0, 1)]
            ap = [fdiv(fadd(fadd(fadd(fmul(2.0, sp[k][2]), sp[k][1]), fmul(3.0, sp[k][3])),
                            fmul(f32(4.2), sp[k][4])), 100.0) for k in (0, 1)]
            cv, cw, cp = self.getcurv(av, 'V'), self.getcurv(aw, 'W'), self.getcurv(ap, 'P')
            for k in (0, 1):
                for a in range(4):
                    if cv[k][a] > SP_1EM5:
                        self.vshr[k][a] = fdiv(fmul(sv[k][a], zv[k][a]), cv[k][a])
                for w in range(3):
                    if cw[k][w] > SP_1EM5:
                        self.wshr[k][w] = fdiv(fmul(sw[k][w], zw[k][w]), cw[k][w])
                for p in range(1, 5):
                    if cp[k][p] > SP_1EM5:
                        self.pshr[k][p - 1] = fdiv(fmul(sp[k][p], zp[k][p]), cp[k][p])
                for vec in (self.vshr[k], self.wshr[k], self.pshr[k]):
                    t = 0.0
                    for s in vec:
                        t = fadd(t, s)
                    if t > SP_1EM5:
                        vec[:] = [fdiv(fmul(100.0, s), t) for s in vec]

    @staticmethod
    def frat(m, r, c):
        for _ in range(4):
            rs = [fadd(fadd(fadd(m[a][0], m[a][1]), m[a][2]), m[a][3]) for a in range(4)]
            cs = [fadd(fadd(fadd(m[0][j], m[1][j]), m[2][j]), m[3][j]) for j in range(4)]
            rs = [f32(9.0e25) if s == 0.0 else s for s in rs]
            cs = [f32(9.0e25) if s == 0.0 else s for s in cs]
            m[:] = [[fmul(0.5, fadd(fdiv(fmul(r[a], m[a][j]), rs[a]), fdiv(fmul(m[a][j], c[j]), cs[j])))
                     for j in range(4)] for a in range(4)]

    def prefrat(self, seedw, seedp):
        for kind, k in (('W', 0), ('W', 1), ('P', 0), ('P', 1)):
            if kind == 'W':
                m = [[seedw[k][3 * a + w + 1] for w in range(3)] + [0.0] for a in range(4)]
                c = self.wshr[k] + [0.0]
            else:
                m = [[seedp[k][4 * a + p] for p in range(1, 5)] for a in range(4)]
                c = self.pshr[k]
            self.frat(m, self.vshr[k], c)
            s = 0.0
            for a in range(4):
                for j in range(4):
                    s = fadd(s, m[a][j])
            if s == 0.0:
                s = 1.0
            for a in range(4):
                if kind == 'W':
                    for w in range(3):
                        seedw[k][3 * a + w + 1] = fdiv(fmul(m[a][w], 100.0), s)
                else:
                    for p in range(1, 5):
                        seedp[k][4 * a + p] = fdiv(fmul(m[a][p - 1], 100.0), s)

    def makeseed(self):
        aown_name = 'aown_' + self.area + '.csv'
        aown = read_lines(self.path(aown_name)) if os.path.exists(self.path(aown_name)) else None
        self.say(free(' Auto ownership data file present' if aown is not None else ' No auto ownership data file present'))
        self.hhw = [[0.0] * 13 for _ in range(2)]
        self.hhp = [[0.0] * 17 for _ in range(2)]
        for ref, tem in self.stp_records.items():
            self.xw[ref] = [[0.0] + tem[0:12], [0.0] + tem[12:24]]
            self.xp[ref] = [[0.0] + tem[24:40], [0.0] + tem[40:56]]
        self.hhtem = {}
        hhcells = []
        apos = 0
        for zn in range(1, self.zonesi + 1):
            z = self.z[zn]
            d = z['rtaz']
            if d not in self.stp_records:
                self.say(' ** Zone ' + I(zn, 5) + ' Ref Zone ' + I(d, 5) + ' not in STP, reset to 0')
                d = 0
            if self.scen == 'BASE    ':
                d = zn
            h0 = z['hh0c'] or 1
            h1 = z['hhwc'] or 1
            avgs = [fdiv(z['v0c'], h0), fdiv(z['vwc'], h1), fdiv(z['w0c'], h0), fdiv(z['wwc'], h1),
                    fdiv(z['p0c'], h0), fdiv(z['pwc'], h1)]
            seedw = [list(r) for r in self.xw.get(d, [[0.0] * 13, [0.0] * 13])]
            seedp = [list(r) for r in self.xp.get(d, [[0.0] * 17, [0.0] * 17])]
            self.getsum(seedw, seedp, avgs)
            tr = dict(ref=d, avgs=avgs, seedw=[list(r) for r in seedw], seedp=[list(r) for r in seedp],
                      curve_targets=dict(v=[list(v) for v in self.vshr], w=[list(v) for v in self.wshr],
                                         p=[list(v) for v in self.pshr]))
            if aown is not None and apos < len(aown):
                l = aown[apos]
                apos += 1
                sh = [rreal(col(l, 17 + 8 * m, 23 + 8 * m), 0) for m in range(8)]
                self.vshr[0] = [fmul(100.0, s) for s in sh[0:4]]
                self.vshr[1] = [fmul(100.0, s) for s in sh[4:8]]
                self.say(free(rint(col(l, 8, 12))) + ''.join(free_real(v) for v in self.vshr[0] + self.vshr[1]))
            elif aown is not None:
                aown = None
            tr['targets'] = dict(v=[list(v) for v in self.vshr], w=[list(v) for v in self.wshr],
                                 p=[list(v) for v in self.pshr])
            self.prefrat(seedw, seedp)
            tr['cellsw'] = [list(r) for r in seedw]
            tr['cellsp'] = [list(r) for r in seedp]
            self.trace.setdefault(zn, {})['strat'] = tr
            for k in (0, 1):
                hhcells.append(I(zn, 6) + ''.join(F(seedw[k][j], 6, 1) for j in range(1, 13)) + I(d, 6))
            self.hhtem[zn] = (seedw, seedp)
            for k, n in ((0, z['hh0c']), (1, z['hhwc'])):
                for j in range(1, 13):
                    self.hhw[k][j] = fadd(self.hhw[k][j], fdiv(fmul(seedw[k][j], float(n)), 100.0))
                for j in range(1, 17):
                    self.hhp[k][j] = fadd(self.hhp[k][j], fdiv(fmul(seedp[k][j], float(n)), 100.0))
        self.files['hhcells' + self.area + '.txt'] = hhcells

    # ---- title page and rates ------------------------------------------------------------------
    def report1(self):
        g = self.gen
        g.append(FF)
        g += [''] * 5
        g += ['<banner>'] * 9
        g += [''] * 3
        g.append('<clock>')
        g.append('')
        g.append(A('        RUN - SCENARIO = ', 25) + X(1) + A(self.yralt[2], 2))
        g.append(A('              YEAR     = ', 25) + X(1) + A(self.yralt[:2], 2))
        g.append('')
        g.append(free('       ', self.title))
        g += [''] * 6
        g.append(free('          REGIONAL LIFE STYLE TRIP GENERATION MODEL'))
        g += ['', '', free('                             DEVELOPED FOR '), '', '',
              free('    KORVANESTRA (QORVEX)'), '', '',
              free('                 VELMARA DEPARTMENT OF TRANSPORTATION'), '', '',
              free('                                  BY'), '', '',
              free('                         THE KELDROVAN GROUP'), '',
              free('                               UPDATED'), free('                               May 2008'), '',
              free('                       USES AUTO OWNERSHIP DATA'), free('                             WHEN PRESENT'),
              '', '']
        wh = ('                      WORKERS                         WORKERS',
              '              0      1      2+                0      1      2+       ')
        ph2 = ('                      PERSONS                         PERSONS',
               '              1      2      3      4+         1      2      3      4+')
        ph = ('                      PERSONS  PERSONS', '              1      2      3      4+         1 2      3      4+')
        nwh = ('                      WORKERS  WORKERS', '              0      1      2+                0 1      2+       ')
        blocks = {1: ('                 HOME BASED WORK', wh), 2: ('                 HOME BASED SHOPPING', ph2),
                  3: ('                 HOME BASED SOCIAL-RECREATIONAL', ph), 4: ('                 HOME BASED SCHOOL', ph),
                  5: ('                 HOME BASED College/Univ', ph), 6: ('                 HOME BASED OTHER', ph),
                  7: ('               NON HOME BASED WORK', nwh), 8: ('               NON HOME BASED OTHER', ph)}
        labels = (' 0  AUTOS', ' 1  AUTOS', ' 2  AUTOS', ' 3+ AUTOS')

        def block(p):
            nonlocal g
            head, cols = blocks[p]
            g.append(free(head))
            if p in (4, 5):
                g += [''] * 5  # in place of two blanks, the hotel/motel line and two blanks
            else:
                g += ['', '']
                g.append(A('        HOTELS / MOTELS - ', 25) + F(self.hm[p][3], 6, 3))
                g += ['', '']
            g.append(free('                 WITHOUT CHILDREN                 WITH CHILDREN'))
            g += ['', '', '']
            g += [free(cols[0]), free(cols[1]), '']
            for a in range(4):
                if a:
                    g.append('')
                if p in (1, 7):
                    g.append(A(labels[a], 10) + ''.join(F(self.pw(p, 3 * a + w, 0), 7, 3) for w in (1, 2, 3)) + X(11)
                             + ''.join(F(self.pw(p, 3 * a + w, 1), 7, 3) for w in (1, 2, 3)))
                else:
                    g.append(A(labels[a], 10) + ''.join(F(self.pp(p, 4 * a + q, 0), 7, 3) for q in (1, 2, 3, 4)) + X(4)
                             + ''.join(F(self.pp(p, 4 * a + q, 1), 7, 3) for q in (1, 2, 3, 4)))

        def page():
            nonlocal g
            g.append(FF)
            g += ['', '', free('        TRIP PRODUCTION RATES'), '', '']
        page()
        block(1)
        g += [''] * 6
        block(2)
        g += [''] * 2
        page()
        block(3)
        g += [''] * 6
        block(4)
        g += [''] * 2
        page()
        block(5)
        g += [''] * 4
        block(6)
        g += [''] * 4
        block(7)
        g += [''] * 4
        block(8)
        g += ['', free('  NOTE: ABOVE NHBW & NHBO PRODUCTION RATES USED ONLY CALCULATE CONTROL TOTALS'), '', '', '',
              free('                    AIRPORTS'), '', X(1) + A('TRIPS PER ENPLANEMENT = ', 25) + F(self.enprat, 10, 3),
              '', '', '', '', free('TRUCK PRODUCTION RATES EQUAL ATTRACTION RATES'), free('LOOK BELOW FOR THESE VALUES.'),
              '', '']
        # attraction rates
        g += [FF, '', '', '', free('        TRIP ATTRACTION RATES'), '', '',
              free('   TRIP          <------- EMPLOYMENT -------->', '            Occ'),
              free('   PURPOSE AT    INDUS   COMME   SERVI   TOTAL  SCHOOL   DWELL Occ H/M'),
              free('                 TRIAL   RCIAL   CE     UNITS   UNITS'), '']
        plab = ['', '   HBW     ', '   HBSHOP  ', '   HBSR    ', '   HBSCH   ', '   HBUNV   ', '   HBO     ',
                '   NHBW    ', '   NHBO    ', '   AIRPORT ', '   4Tire   ', '   (SU)    ', '   COMB    ']
        for t in range(1, 6):
            for p in PURPOSES:
                g.append(A(plab[p], 11) + I(t, 4) + ''.join(F(self.ar(p, v, t), 8, 3) for v in range(1, 8)))
        g += ['', free(' ----------- NHB ORIGIN ALLOCATIONS --------------'), '']
        for t in range(1, 6):
            for p in (7, 8):
                g.append(A(plab[p], 11) + I(t, 4) + ''.join(F(self.orr(p, v, t), 8, 3) for v in range(1, 8)))
        g += ['', '']
        # curves
        g += [FF, '', '']
        fams = [('V', 'VEHICLE DISAGGREGATION CURVES', 'VEH', range(0, 4),
                 ('    A = AVG. NO. OF VEH IN NON CHILD HH - ', '    A = AVG. NO. OF VEH IN W/ CHILD HH - '), (2, 2)),
                ('P', 'PERSON DISAGGREGATION CURVES', 'PER', range(1, 5),
                 ('   A = AVG NO OF PERSON IN NON CHILD HH - ', '   A = AVG NO OF PERSON IN W/ CHILD HH - '), (2, 1)),
                ('W', 'WORKERS DISAGGREGATION CURVES', 'WRK', range(0, 4),
                 ('   A = AVG NO OF WRKRS  IN NON CHILD HH - ', '   A = AVG NO OF WRKRS  IN W/ CHILD HH - '), (1, 1))]
        for fi, (fam, title, pre, rng, avgt, m1) in enumerate(fams):
            g += [free(title), '']
            for k in (0, 1):
                if k:
                    g += ['', '']
                g.append(free('WITHOUT CHILDREN        ' if k == 0 else 'WITH CHILDREN        '))
                g += [''] * m1[k]
                g.append(A(avgt[k], 42) + F(self.avg[fam][k], 7, 5))
                g.append('')
                for n in rng:
                    c = self.curves[fam].get((k, n), [0.0] * 4)
                    g.append(X(5) + A(pre + str(n) + ' = (', 8) + F(c[0], 6, 4) + A(') + (', 5) + F(c[1], 6, 4)
                             + A(')xA + (', 7) + F(c[2], 6, 4) + A(')xA**2 + (', 10) + F(c[3], 6, 4) + A(')xA**3', 6))
            if fi < 2:
                g += [''] * 4
        # special generators
        g.append(FF)
        count = 0
        for s in sorted(self.spgen):
            sp = self.spgen[s]
            if sp['zone'] == 0:
                continue
            count += 1
            if count % 50 == 1:
                g += ['', '', '', free('------- ZDATA3B (SPECIAL GENERATORS) -------'), '', '',
                      '                                 <------------PERCENTAGE-------------------------------><---EMPLOYMENT--->  SCHOOL     HH    H/M',
                      'ZONE    COMMENT        P/A  TRIPS  HBW HBSH HBSR HBSH HBUN  HBO NHBW NHBO AIRP 4TIR   SU COMB   TOT  COMM  SERV  ENROLL',
                      '']
            it = sp['items']
            g.append(I(sp['zone'], 4) + X(2) + A(sp['comment'], 16) + X(1) + sp['fl1'] + X(1) + sp['fl2'] + I(sp['trips'], 7)
                     + ''.join(I(sp['pct'][k], 5) for k in PURPOSES) + ''.join(I(v, 6) for v in it[0:3]) + I(it[3], 8)
                     + I(it[4], 7) + I(it[5], 7))
        g.append('')

    # ---- zone pass -----------------------------------------------------------------------------
    def calcpa65(self):
        school = read_lines(self.path('SCHOOL.' + self.yralt))
        self.px, self.ax, self.una = {}, {}, {}
        self.genp = {i: [0.0] * 13 for i in range(1, self.zonesi + 1)}
        self.gena = {i: [0.0] * 13 for i in range(1, self.zonesi + 1)}
        self.ori = {}
        self.totp = [0.0] * 13
        self.tota = [0.0] * 13
        self.sori = [0.0, 0.0, 0.0]
        self.reg = dict(totpop=0, tothh=0.0, totser=0, totemp=0, totenr1=0, totenr2=0, tp0c=0, tpwc=0, tv0c=0,
                        tvwc=0, tw0c=0, twwc=0, thh0c=0, thhwc=0, teind=0, tecom=0, teser=0, thm=0)
        self.auto = []
        r = self.reg
        for i in range(1, self.zonesi + 1):
            z = self.z[i]
            cw, cp = self.hhtem[i]
            a = self.at.get(i, 5)
            l = school[i - 1]
            enr1, enr2 = rint(col(l, 41, 46)), rint(col(l, 47, 52))
            rs1, rs2 = rreal(col(l, 71, 76), 0), rreal(col(l, 77, 82), 0)
            assert rint(col(l, 1, 4)) == i
            r['totenr1'] += enr1
            r['totenr2'] += enr2
            r['totser'] += z['eser']
            r['totemp'] += z['etot']
            hms = fadd(fadd(float(z['bhmoc']), float(z['rhmoc'])), float(z['mhmoc']))
            h = f32(float(z['hh0c'] + z['hhwc']))
            hm = trunc(hms) if hms > 0 else z['hmoc']
            for key, v in (('tp0c', 'p0c'), ('tpwc', 'pwc'), ('tw0c', 'w0c'), ('twwc', 'wwc'), ('teser', 'eser'),
                           ('tv0c', 'v0c'), ('tvwc', 'vwc'), ('teind', 'eind'), ('tecom', 'ecom'),
                           ('thh0c', 'hh0c'), ('thhwc', 'hhwc')):
                r[key] += z[v]
            r['thm'] += hm
            r['totpop'] += z['p0c'] + z['pwc']
            r['tothh'] = fadd(fadd(r['tothh'], float(z['hh0c'])), float(z['hhwc']))
            # removal of the generators' own activity
            etot, ecom, eser = z['etot'], z['ecom'], z['eser']
            for sp in self.generators(i):
                it = sp['items']
                etot = max(etot - it[0], 0)
                ecom = max(ecom - it[1], 0)
                eser = max(eser - it[2], 0)
                h = fsub(h, float(it[4]))
                if h < 0:
                    h = 0.0
                hm = max(hm - it[5], 0)
            # household and hotel/motel productions
            n0, n1 = float(z['hh0c']), float(z['hhwc'])
            P = [0.0] * 13
            shares_w = [0.0, 0.0, 0.0]
            shares_p = [0.0, 0.0, 0.0]
            zap = [0.0] * 9
            tr = self.trace.setdefault(i, {})
            tr['groups'] = {}
            for K in (1, 7, 2, 3, 4, 5, 6, 8):
                worker = K in (1, 7)
                n = 12 if worker else 16
                cells = cw if worker else cp
                rate = self.pw if worker else self.pp
                if hms > 0:
                    hb, hl, hmm, _ = self.hm[K]
                    hot = fadd(fadd(fmul(float(z['bhmoc']), hb), fmul(hl, float(z['rhmoc']))), fmul(hmm, float(z['mhmoc'])))
                else:
                    hot = fmul(self.hm[K][3], float(z['hmoc']))
                T = [0.0] + [fmul(fadd(fmul(fmul(rate(K, j, 0), n0), cells[0][j]), fmul(fmul(rate(K, j, 1), n1), cells[1][j])), SP_0_01)
                             for j in range(1, n + 1)]
                p = hot
                for j in range(1, n + 1):
                    p = fadd(p, T[j])
                P[K] = p
                bounds = ((1, 3), (4, 6), (7, 12)) if worker else ((1, 4), (5, 8), (9, 16))
                G = []
                for lo, hi in bounds:
                    s = 0.0
                    for j in range(lo, hi + 1):
                        s = fadd(s, T[j])
                    G.append(s)
                S = fadd(fadd(G[0], G[1]), G[2])
                if S > SP_1EM5:
                    sh = [fdiv(fmul(100.0, g), S) for g in G]
                    if worker:
                        shares_w = sh
                    else:
                        shares_p = sh
                if K in (1, 2, 3, 6):
                    zap[K] = G[0]
                tr['groups'][K] = (hot, G, S)
            self.auto.append((i, shares_w, shares_p))
            P[9] = fmul(float(self.plane.get(i, 0)), self.enprat)
            unp = list(P)
            # origin weights and attractions
            ECOM, ESER, ETOT, EIND, HM = float(ecom), float(eser), float(etot), float(z['eind']), float(hm)
            ori = []
            for K in (7, 8):
                o = fadd(fadd(fadd(fadd(fadd(fmul(ECOM, self.orr(K, 2, a)), fmul(ESER, self.orr(K, 3, a))),
                                        fmul(ETOT, self.orr(K, 4, a))), fmul(h, self.orr(K, 6, a))),
                              fmul(HM, self.orr(K, 7, a))), fmul(self.orr(K, 1, a), EIND))
                ori.append(o)
            self.ori[i] = ori
            Av = [0.0] * 13
            for K in PURPOSES:
                R, E = self.ar(K, 5, a), enr1 + enr2
                if K == 4:
                    if rs1 > SP_0_001:
                        R, E = rs1, enr1
                    elif rs1 <= SP_1EM4:
                        R, E = self.ar(4, 5, a), enr1
                if K == 5:
                    if rs2 > SP_0_001:
                        R, E = rs2, enr2
                    elif rs2 <= SP_1EM4:
                        R, E = self.ar(5, 5, a), enr2
                if K == 9 and self.plane.get(i, 0) != 0:
                    Av[9] = 0.0
                    continue
                v = fmul(self.ar(K, 1, a), EIND)
                v = fadd(v, fmul(ECOM, self.ar(K, 2, a)))
                v = fadd(v, fmul(ESER, self.ar(K, 3, a)))
                v = fadd(v, fmul(ETOT, self.ar(K, 4, a)))
                v = fadd(v, fmul(h, self.ar(K, 6, a)))
                v = fadd(v, fmul(HM, self.ar(K, 7, a)))
                v = fadd(v, fmul(R, float(E)))
                Av[K] = v
            for K in (10, 11, 12):
                unp[K] = Av[K]
            tr.update(work=dict(etot=etot, ecom=ecom, eser=eser, h=h, hm=hm, hms=hms, at=a, enr1=enr1, enr2=enr2,
                                rs1=rs1, rs2=rs2), unp=list(unp), a_rate=list(Av), ori=list(ori))
            # special generator trips
            for sp in self.generators(i):
                f = fmul(float(sp['trips']), SP_0_01)
                ST = [0.0] + [float(f32(float(sp['pct'][K]))) * f for K in PURPOSES]
                kind, treat = sp['fl1'], sp['fl2']
                if kind in 'Pp' and kind != ' ':
                    for K in PURPOSES:
                        if treat == '+':
                            self.genp[i][K] += ST[K]
                            P[K] += ST[K]
                        elif treat == '-':
                            self.genp[i][K] -= ST[K]
                            P[K] = P[K] - ST[K]
                            if P[K] < 0:
                                P[K] = 0.0
                        elif treat in 'Tt' and treat != ' ':
                            if ST[K] != 0:
                                self.genp[i][K] = ST[K]
                                P[K] = ST[K]
                elif kind in 'Aa' and kind != ' ':
                    for K in (4, 5, 7, 8):
                        if treat == '+':
                            self.gena[i][K] += ST[K]
                        elif treat == '-':
                            self.gena[i][K] -= ST[K]
                        elif treat in 'Tt' and treat != ' ':
                            if ST[K] != 0:
                                self.gena[i][K] = ST[K]
                                Av[K] = 0.0
            for K in (10, 11, 12):
                P[K] = Av[K]
            if i % 100 == 0:
                self.say(free('PROCESSING ZONE ', i))
            for K in PURPOSES:
                self.totp[K] += P[K]
                self.una[(i, K)] = Av[K]
                self.px[(i, K)] = P[K]
                self.ax[(i, K)] = Av[K]
                self.tota[K] += Av[K] + self.gena[i][K]
            self.sori[1] += ori[0]
            self.sori[2] += ori[1]
            J = self.zone1 + i - 1
            tr.update(P=list(P), A=list(Av), genp=list(self.genp[i]), gena=list(self.gena[i]), zap=list(zap),
                      shares=(shares_w, shares_p))
            self.zap_lines.append(I(J, 6) + ''.join(I(trunc(v + 0.5) if v >= 0 else trunc(v - 0.5), 10) for v in zap[1:9]))
        # external stations
        self.zd4 = []
        last = None
        for l in read_lines(self.path('ZDATA4B.' + self.yralt)):
            l = l[:140].ljust(140)
            if l[0] != '4':
                continue
            self.zd4.append(l[4:140] + '    ')
            Z = rint(col(l, 5, 8))
            tp = rint(col(l, 9, 14))
            ppct = [rint(col(l, 15 + 3 * k, 17 + 3 * k)) for k in range(12)]
            ta = rint(col(l, 51, 56))
            apct = [rint(col(l, 57 + 3 * k, 59 + 3 * k)) for k in range(12)]
            for K in PURPOSES:
                self.px[(Z, K)] = fmul(fmul(float(tp), SP_0_01), float(ppct[K - 1]))
                self.ax[(Z, K)] = fmul(fmul(float(ta), SP_0_01), float(apct[K - 1]))
            last = Z
        assert last == self.zonesa
        g = self.gen
        g += [FF, ' -------- ZDATA4B (E-I/I-E) ---------', ' ' * 93 + '<From HH with Autos>', ' ' * 93 + '<--Percent Trips-->',
              '             <-----Production Percentages------>       <----Attraction Percentages---->     EX<-HBW---><-Other->',
              ' ZONE  Prods  1  2  3  4  5  6  7  8  9 10 11 12 Attrs  1  2  3  4  5  6  7  8  9 10 11 12 URB  0  1 2+  0  1 2+    Roadway Name         ',
              '----+------+--+--+--+--+--+--+--+--+--+--+--+------+--+--+--+--+--+--+--+--+--+--+--+---+--+--+--+--+--+--+------------------------+']
        for t in self.zd4:
            g.append(' ' + t[0:4] + ' ' + t[4:46] + t[46:88] + ' ' + t[88:140])

    # ---- balancing -----------------------------------------------------------------------------
    def adjpa65(self):
        balattr = 0
        prof = read_lines(self.path('PROFILE.MAS'))
        for n, l in enumerate(prof):
            if col(l, 2, 9) == 'BALATTR ':
                balattr = rint(col(prof[n + 1], 1, 1))
        ZI, ZA = self.zonesi, self.zonesa
        suna, genx, geny = [0.0] * 13, [0.0] * 13, [0.0] * 13
        balf, balfo, ptot = [0.0] * 13, [0.0] * 3, [0.0] * 13
        for p in PURPOSES:
            for i in range(1, ZI + 1):
                suna[p] += self.una[(i, p)]
                genx[p] += self.gena[i][p]
                geny[p] += self.genp[i][p]
            ptot[p] = self.totp[p]
            if p in (7, 8):
                n = p - 6
                balfo[n] = (self.totp[p] - genx[p]) / self.sori[n] if self.sori[n] > 0.001 else 1.0
            balf[p] = (self.totp[p] - genx[p]) / suna[p] if suna[p] > 0.001 else 1.0
        if self.totp[4] > 0.001:
            balf[4] = self.tota[4] / self.totp[4]
        else:
            balf[4] = 1.0
            self.say(free('** ERROR -- SCHOOL FACTOR=1 *******'))
        if self.totp[5] > 0.001:
            balf[5] = self.tota[5] / self.totp[5]
        else:
            balf[5] = 1.0
            self.say(free('** ERROR -- College/Univ FACTOR=1 *******'))
        self.say(free('balattr=', balattr))
        self.say('')
        if balattr == 0:
            for p in (1, 2, 3, 6, 9, 10, 11, 12):
                balf[p] = 1.0
        self.balf, self.balfo, self.genx, self.geny, self.ptot, self.suna = balf, balfo, genx, geny, ptot, suna
        itotp, itota = [0] * 13, [0] * 13
        kaa = {}
        prods, attrs = [], []
        g = self.gen
        heading = ('        HBW  HBSH  HBSR HBSCH HBUNV   HBO ', ' NHBW  NHBO  AIRP 4Tire    SU  COMB')
        self.ipro_all = {}
        for i in range(1, ZA + 1):
            ipro, iatt = [0] * 13, [0] * 13
            if i > ZI:
                for k in PURPOSES:
                    ipro[k] = trunc(self.px[(i, k)])
                    iatt[k] = trunc(self.ax[(i, k)])
                    self.tota[k] += self.ax[(i, k)]
                    ptot[k] += self.px[(i, k)]
            else:
                px = lambda k: self.px[(i, k)]
                ax = lambda k: self.ax[(i, k)]
                ga, gp = self.gena[i], self.genp[i]
                for k in (1, 2, 3, 6, 9):
                    ipro[k] = trunc(px(k) + 0.5)
                    iatt[k] = trunc((ax(k) * balf[k] + ga[k]) + 0.5)
                for k in (4, 5):
                    ipro[k] = trunc(px(k) * balf[k] + 0.5)
                    iatt[k] = trunc((ax(k) + 0.5) + ga[k])
                for k, n in ((7, 1), (8, 2)):
                    ipro[k] = trunc((balfo[n] * self.ori[i][n - 1] + 0.5) + gp[k])
                    iatt[k] = trunc((ax(k) * balf[k] + 0.5) + ga[k])
                for k in (10, 11, 12):
                    iatt[k] = trunc((ax(k) * balf[k] + 0.5) + ga[k])
                    ipro[k] = iatt[k]
                for k in PURPOSES:
                    assert ipro[k] >= 0 and iatt[k] >= 0
            kaa[i] = iatt
            self.ipro_all[i] = ipro
            attrs.append('GA' + I(i, 5) + ' 1 ' + ''.join(I(iatt[k], 7) for k in range(1, 11)))
            prods.append('GP' + I(i, 5) + ' 1 ' + ''.join(I(ipro[k], 7) for k in range(1, 11)))
            attrs.append('GA' + I(i, 5) + ' 2 ' + I(iatt[11], 7) + I(iatt[12], 7))
            prods.append('GP' + I(i, 5) + ' 2 ' + I(ipro[11], 7) + I(ipro[12], 7))
            for k in PURPOSES:
                itotp[k] += ipro[k]
                itota[k] += iatt[k]
            if i % 50 == 1:
                g += [FF, '', free('                 PRODUCTIONS BY ZONE'), '',
                      A('ZONE <----------------------------- PRODU', 41) + A('CTIONS ---------------------------->', 36),
                      A(heading[0], 42) + A(heading[1], 35), '']
            g.append(I(i, 4) + X(1) + ''.join(I(ipro[k], 6) for k in PURPOSES))
        self.files['PRODS.' + self.area] = prods
        self.files['ATTRS.' + self.area] = attrs
        # production summary
        S = sum(itotp[1:13])
        Fp = 100.0 / S
        pct = [0] + [trunc(f32(itotp[k] * Fp + 0.5)) for k in PURPOSES]
        g += ['', '', A('----------------------- URBAN PRODU', 41) + A('CTION SUMMARY ----------------------------', 36),
              A(heading[0], 42) + A(heading[1], 35), '',
              A('TOTAL', 5) + ''.join(I(itotp[k], 12) for k in (2, 4, 6, 8, 10, 12)),
              I(itotp[1], 11) + ''.join(I(itotp[k], 12) for k in (3, 5, 7, 9, 11)), '',
              A('UNADJUSTED', 10) + X(7) + I(trunc(ptot[4]), 12) + X(6) + I(trunc(self.sori[1]), 12),
              A('TOTALS    ', 10) + X(7) + X(6) + I(trunc(ptot[5]), 12) + X(6) + I(trunc(self.sori[2]), 12), '',
              A('PCNT', 4) + ''.join(I(pct[k], 5) + '%' for k in PURPOSES),
              A('BALANCE FACTOR', 14) + X(26) + F(balfo[1], 6, 3) + F(balfo[2], 6, 3), '',
              A('SPEC ', 5) + ''.join(I(trunc(geny[k]), 12) for k in (2, 4, 6, 8, 10, 12)),
              A('GEN', 3) + I(trunc(geny[1]), 8) + ''.join(I(trunc(geny[k]), 12) for k in (3, 5, 7, 9, 11)), '', '',
              free('Balance factors include neither special ', 'generators nor external stations'), FF]
        for i in range(1, ZA + 1):
            if i % 50 == 1:
                g += [FF, '', free('                 ATTRACTIONS BY ZONE'), '',
                      A('ZONE <----------------------------- ATTRA', 41) + A('CTIONS ---------------------------->', 36),
                      A(heading[0], 42) + A(heading[1], 35), '']
            g.append(I(i, 4) + X(1) + ''.join(I(kaa[i][k], 6) for k in PURPOSES))
        self.totp = [float(v) for v in itotp]
        self.totai = [float(v) for v in itota]
        ta = self.tota
        g += ['', '', A('----------------------- URBAN ATTRA', 41) + A('CTION SUMMARY ----------------------------', 36),
              A(heading[0], 42) + A(heading[1], 35), '', free('[See Notes 1 and 7 for explanation of TOTAL]'),
              A('TOTAL', 5) + ''.join(I(trunc(self.totai[k]), 12) for k in (2, 4, 6, 8, 10, 12)),
              I(trunc(self.totai[1]), 11) + ''.join(I(trunc(self.totai[k]), 12) for k in (3, 5, 7, 9, 11)), '',
              A('UNADJUSTED', 10) + I(trunc(ta[2]), 7) + X(18) + I(trunc(ta[7]), 12) + I(trunc(ta[9]), 12),
              A('TOT', 3) + I(trunc(ta[1]), 8) + I(trunc(ta[3]), 12) + X(6) + I(trunc(ta[6]), 12) + I(trunc(ta[8]), 12), '',
              A('BALANCE FACTOR', 14),
              X(5) + ''.join(F(balf[k], 6, 3) for k in (1, 2, 3)) + X(12) + ''.join(F(balf[k], 6, 3) for k in range(6, 13)), '',
              A('SPEC ', 5) + ''.join(I(trunc(genx[k]), 12) for k in (2, 4, 6, 8, 10, 12)),
              A('GEN', 3) + I(trunc(genx[1]), 8) + ''.join(I(trunc(genx[k]), 12) for k in (3, 5, 7, 9, 11)), '']
        notes = [('NOTES:',), ('1. HBW, HBSHP, HBSR, HBO and AIRPORT ATTRACTIONS',), ('   ARE NOT ADJUSTED TO PRODUCTIONS',),
                 ('2. PRODS AND ATTRS FILE CONTAINS ONLY PRIVATE ', 'HBSCH and College-Univ TRIPS'),
                 ('3. PRIVATE HBSCH and College-Univ PRODUCTIONS ', 'ADJUSTED TO ATTRACTIONS'),
                 ('   PRIVATE HBSCH or HBUniv ATTRACTIONS =  ', 'ENROLLMENT x(Rate in GRATESB.SYN)'),
                 ('   UNLESS OVERRIDEN BY A ZONAL RATE IN THE', ' SCHOOL FILE'),
                 ('4. DISTRICT-ASSIGNED PUBLIC SCHOOL TRIPS BALANCED',),
                 ('   TO ATTRACTIONS AND WRITTEN TO THE SCHOOL', ' TRIP TABLE'),
                 ('   PUBLIC HBSCH ATTRACTIONS = ENROLLMENT x', ' (Rate in GRATESB.SYN)'),
                 ('   UNLESS OVERRIDEN BY A ZONAL RATE IN THE', ' SCHOOL FILE'),
                 ('5. Balance factors include neither special', ' generators nor external stations'),
                 ('6. NO ADJUSTMENT NECESSARY FOR TRUCKS AS ', 'PRODUCTION = ATTRACTION'),
                 ('7. TOTALs of Purposes 4(school), 5 (Col-Univ),', ' 7(NHBW)'),
                 ('   AND 8(NHBO) are adjusted totals. ',), ('   All others purposes are unadjusted totals.',)]
        g += [free(*n) for n in notes]
        g.append(FF)
        self.itotp, self.itota = itotp, itota

    # ---- public school trips -------------------------------------------------------------------
    def school65(self):
        school = read_lines(self.path('SCHOOL.' + self.yralt))
        prods = [l for l in self.files['PRODS.' + self.area] if rint(col(l, 8, 9)) == 1]
        slots = {t: [] for t in (1, 2, 3)}  # list of dicts taz, roll, tot, alloc
        nodesg = set()
        troll = [0, 0, 0, 0]
        schenr = 0
        err = []
        pi = 0
        for l in school:
            if len(l.rstrip()) < 3:
                continue
            zone = rint(col(l, 1, 4))
            desg = [0] + [rint(col(l, 5 + 6 * t, 10 + 6 * t)) for t in range(3)]
            roll = [0] + [rint(col(l, 23 + 6 * t, 28 + 6 * t)) for t in range(3)]
            tps = [0.0] + [rreal(col(l, 53 + 6 * t, 58 + 6 * t), 0) for t in range(3)]
            a = self.at.get(zone, 5)
            for t in (1, 2, 3):
                if tps[t] <= SP_0_01:
                    tps[t] = self.ar(4, 5, a)
                troll[t] += roll[t]
            schenr += roll[1] + roll[2] + roll[3]
            for t in (1, 2, 3):
                roll[t] = trunc(fmul(float(roll[t]), tps[t]))
            if pi >= len(prods):
                break
            Z = rint(col(prods[pi], 3, 7))
            H = rint(col(prods[pi], 32, 38))
            pi += 1
            for t in (1, 2, 3):
                if roll[t] != 0:
                    s = next((s for s in slots[t] if s['taz'] == Z), None)
                    if s is None:
                        s = dict(taz=Z, roll=0, tot=0, alloc=[])
                        slots[t].append(s)
                    s['roll'] = roll[t]
                if desg[t] == 0:
                    nodesg.add((t, Z))
                    continue
                s = next((s for s in slots[t] if s['taz'] == desg[t]), None)
                if s is None:
                    slots[t].append(dict(taz=desg[t], roll=0, tot=H, alloc=[Z]))
                else:
                    s['alloc'].append(Z)
                    s['tot'] += H
        pb = []
        self.school_trace = dict(slots=slots, troll=troll, schenr=schenr)
        for l in prods:
            Z = rint(col(l, 3, 7))
            H = rint(col(l, 32, 38))
            if Z > self.zonesi:
                break
            P = [0.0] * 4
            D = [0] * 4
            ok = [False] * 4
            for t in (1, 2, 3):
                if (t, Z) in nodesg:
                    continue
                s = next((s for s in slots[t] if Z in s['alloc']), None)
                if s is None:
                    raise AssertionError('zone %d not assigned for type %d' % (Z, t))
                if s['roll'] == 0:
                    raise AssertionError('school %d without trips' % s['taz'])
                if s['tot'] == 0:
                    raise AssertionError('district of school %d without productions' % s['taz'])
                P[t] = fdiv(fmul(float(H), float(s['roll'])), float(s['tot']))
                D[t] = s['taz']
                ok[t] = True
            for t in (1, 2, 3):
                if ok[t] and trunc(P[t]) != 0:
                    pb.append(I(Z, 5) + I(D[t], 5) + I(1, 3) + I(trunc(fadd(P[t], 0.5)), 7))
        err.append(free(' **** used SCHOOL65 routine with larger arrays'))
        self.files['PBSCH.' + self.area] = pb
        self.files['SCHOOL' + self.area + '.ERR'] = err
        self.troll, self.schenr = troll, schenr

    # ---- statistics page -----------------------------------------------------------------------
    def report2(self):
        g = self.gen
        r = self.reg
        g += ['', '', free('        TRIP GENERATION STATISTICS'), '', '', '', '',
              free('             DUS WITHOUT CHILDREN DUS WITH CHILDREN'),
              free('                      WORKERS  WORKERS'),
              free('              0      1      2+   TOT 0      1      2+   TOT '), '']
        labels = (' 0  AUTOS', ' 1  AUTOS', ' 2  AUTOS', ' 3+ AUTOS')
        colw = [[0] * 4 for _ in range(2)]
        for a in range(4):
            vals = []
            for k in (0, 1):
                v = [trunc(self.hhw[k][3 * a + w]) for w in (1, 2, 3)]
                for w in range(3):
                    colw[k][w] += v[w]
                vals.append(v + [sum(v)])
            g.append(A(labels[a], 10) + ''.join(I(x, 7) for x in vals[0]) + X(11) + ''.join(I(x, 7) for x in vals[1]))
            g.append('')
        g.append(A(' TOTAL   ', 10) + ''.join(I(x, 7) for x in colw[0][:3] + [sum(colw[0][:3])]) + X(11)
                 + ''.join(I(x, 7) for x in colw[1][:3] + [sum(colw[1][:3])]))
        g += ['', '', '', '', free('             DUS WITHOUT CHILDREN DUS WITH CHILDREN'),
              free('                      PERSONS         PERSONS'),
              A('              1      2      3      4+   TOT    1      2      3      4+   TOT', 82), '']
        colp = [[0] * 5 for _ in range(2)]
        for a in range(4):
            vals = []
            for k in (0, 1):
                v = [trunc(self.hhp[k][4 * a + p]) for p in (1, 2, 3, 4)]
                for p in range(4):
                    colp[k][p] += v[p]
                vals.append(v + [sum(v)])
            g.append(A(labels[a], 10) + ''.join(I(x, 7) for x in vals[0]) + X(4) + ''.join(I(x, 7) for x in vals[1]))
            g.append('')
        g.append(A(' TOTAL   ', 10) + ''.join(I(x, 7) for x in colp[0][:4] + [sum(colp[0][:4])]) + X(4)
                 + ''.join(I(x, 7) for x in colp[1][:4] + [sum(colp[1][:4])]))
        g += ['', '', '']
        s = 0.0
        for k in range(1, 7):
            s += self.totp[k]
        hp = trunc(s)
        s = 0.0
        for k in range(1, 7):
            s += self.totai[k]
        ha = trunc(s)
        s = 0.0
        for k in range(7, 13):
            s += self.totp[k]
        tp = trunc(s + hp)
        s = 0.0
        for k in range(7, 13):
            s += self.totai[k]
        ta = trunc(s + ha)
        ratio = lambda a, b: fdiv(float(a), float(b)) if b else 0.0
        tothh = r['tothh']
        stats = [('   TOTAL POPULATION           ', r['totpop']),
                 ('      TOTAL POPULATION in HH w/o  Children           ', r['tp0c']),
                 ('      TOTAL POPULATION in HH with Children           ', r['tpwc']),
                 ('   TOTAL POPULATION PER DWELLING UNIT           ', ratio(r['totpop'], tothh)), None,
                 ('   TOTAL OCCUPIED DWELLING UNITS           ', trunc(tothh)),
                 ('      TOTAL OCCUPIED DUS w/o  Children           ', r['thh0c']),
                 ('      TOTAL OCCUPIED DUS with Children           ', r['thhwc']), None,
                 ('   TOTAL VEHICLES           ', r['tv0c'] + r['tvwc']),
                 ('      TOTAL VEHICLES in HH w/o  Children           ', r['tv0c']),
                 ('      TOTAL VEHICLES in HH with Children           ', r['tvwc']), None,
                 ('   TOTAL WORKERS           ', r['tw0c'] + r['twwc']),
                 ('      TOTAL WORKERS in HH w/o  Children           ', r['tw0c']),
                 ('      TOTAL WORKERS in HH with Children           ', r['twwc']), None,
                 ('   TOTAL EMPLOYMENT           ', r['totemp']),
                 ('      TOTAL INDUSTRIAL EMPLOYMENT           ', r['teind']),
                 ('      TOTAL COMMERCIAL EMPLOYMENT           ', r['tecom']),
                 ('      TOTAL SERVICE EMPLOYMENT           ', r['teser']),
                 ('   TOTAL EMPLOYMENT PER POPULATION           ', ratio(r['totemp'], r['totpop'])),
                 ('   SERVICE TO TOTAL EMPLOYMENT           ', ratio(r['totser'], r['totemp'])), None,
                 ('   TOTAL PUBLIC SCHOOL ENROLLMENT           ', self.schenr),
                 ('      Public Grade School  ENROLLMENT           ', self.troll[1]),
                 ('      Public Middle School ENROLLMENT           ', self.troll[2]),
                 ('      Public High  School  ENROLLMENT           ', self.troll[3]),
                 ('   TOTAL NON-PUBLIC SCHOOL ENROLLMENT           ', r['totenr1']),
                 ('   TOTAL Col-Univ ENROLLMENT           ', r['totenr2']),
                 ('   TOTAL SCHOOL and Col-Univ ENROLLMENT           ', self.schenr + r['totenr1'] + r['totenr2']), None,
                 ('   TOTAL OCCUPIED Hotel/Motel UNITS           ', r['thm']), None,
                 ('   TOTAL HOME-BASED PRODS (PERSON TRIP ENDS)           ', hp),
                 ('   TOTAL HOME-BASED ATTRS (PERSON TRIP ENDS)           ', ha), None,
                 ('   TOTAL PRODUCTIONS           ', tp),
                 ('   TOTAL ATTRACTIONS           ', ta), None,
                 ('   INTERNAL PERSON TRIPS PER DWELLING UNIT           ', ratio(tp, tothh)), None,
                 ('   INTERNAL PERSON TRIPS PER EMPLOYEE           ', ratio(tp, r['totemp']))]
        for st in stats:
            if st is None:
                g.append('')
            else:
                label, v = st
                g.append(A(label, 60) + (I(v, 9) if isinstance(v, int) else F(v, 9, 2)))
        g += ['', '', free('NOTE: SMALL DIFFERENCES BETWEEN THE SUMS OF'), free('      PRODS AND ATTRS ARE DUE TO ROUNDING')]
        self.files['GEN' + self.area + '.OUT'] = g
        self.stat_values = dict(hp=hp, ha=ha, tp=tp, ta=ta)

    # ---- auto deck -----------------------------------------------------------------------------
    def a1deck65(self):
        out = []
        for pos, (zn, ws, ps) in enumerate(self.auto, start=1):
            ws = [f32(float(F(v, 8, 2))) for v in ws]  # through the text work file
            ps = [f32(float(F(v, 8, 2))) for v in ps]
            a0, a1 = trunc(fadd(ws[0], 0.5)), trunc(fadd(ws[1], 0.5))
            a2 = 0 if ws[2] < SP_0_001 else 100 - a0 - a1
            b0, b1 = trunc(fadd(ps[0], 0.5)), trunc(fadd(ps[1], 0.5))
            b2 = 0 if ps[2] < SP_0_001 else 100 - b0 - b1
            z = self.z[pos]
            out.append(I(zn, 6) + I(self.kterm.get(zn, 0), 5) + I(z['ppk'], 5) + I(z['popk'], 5) + X(3)
                       + I(a0, 4) + I(a1, 4) + I(a2, 4) + X(3) + I(b0, 4) + I(b1, 4) + I(b2, 4) + I(z['exurb'], 4))
        for l in read_lines(self.path('ZDATA4B.' + self.yralt)):
            l = l[:132].ljust(132)
            if l[0] != '4':
                continue
            v = [rint(col(l, 93 + 3 * m, 95 + 3 * m)) for m in range(7)]
            out.append(I(rint(col(l, 4, 8)), 6) + I(0, 5) + I(0, 5) + I(0, 5) + X(3) + I(v[1], 4) + I(v[2], 4)
                       + I(v[3], 4) + X(3) + I(v[4], 4) + I(v[5], 4) + I(v[6], 4) + I(0, 4))
        self.files['A1DECK.' + self.area] = out


# ------------------------------------------------------------------------------------------------
# Comparison


CLOCK = re.compile(r'^ {8}[ \d]\d:[ \d]\d:[ \d]\d {4}[ \d]\d/[ \d]\d/\d{4}$')


def compare(name, mine, theirs):
    """Compares line lists; returns the number of differences printed."""
    bad = 0
    for n in range(max(len(mine), len(theirs))):
        a = mine[n] if n < len(mine) else '<missing>'
        b = theirs[n] if n < len(theirs) else '<missing>'
        if a == '<banner>':
            if len(b) != 66 or b[0] != ' ':
                print('%s:%d: banner line is not a blank and 65 characters: %r' % (name, n + 1, b))
                bad += 1
            continue
        if a == '<clock>':
            if not CLOCK.match(b):
                print('%s:%d: clock line has the wrong shape: %r' % (name, n + 1, b))
                bad += 1
            continue
        if a != b:
            print('%s:%d:\n  recomputed: %r\n  program:    %r' % (name, n + 1, a, b))
            bad += 1
            if bad > 20:
                print('%s: more differences not shown' % name)
                return bad
    return bad


def file_lines(path, crlf):
    with open(path, 'rb') as f:
        data = f.read().decode('latin-1')
    end = '\r\n' if crlf else '\n'
    if data and not data.endswith(end):
        return ['<no line end at the end of the file>']
    lines = data.split(end)[:-1] if data else []
    if any('\n' in l or '\r' in l for l in lines):
        return ['<stray line end inside the file>']
    return lines


def trace(model, zones):
    for zn in zones:
        tr = model.trace.get(zn)
        if not tr:
            continue
        st = tr['strat']
        z = model.z[zn]
        print('== zone %d (area type %d, reference zone used %d)' % (zn, tr['work']['at'], st['ref']))
        print('   input', {k: z[k] for k in ('hh0c', 'hhwc', 'v0c', 'vwc', 'w0c', 'wwc', 'p0c', 'pwc', 'hmoc',
                                              'bhmoc', 'rhmoc', 'mhmoc', 'eind', 'ecom', 'eser', 'etot')})
        print('   averages V0 V1 W0 W1 P0 P1:', ['%.7g' % v for v in st['avgs']])
        for k in (0, 1):
            print('   seed W class %d:' % k, ' '.join('%.2f' % v for v in st['seedw'][k][1:]))
        print('   curve targets', {f: [['%.4f' % x for x in v] for v in vs] for f, vs in st['curve_targets'].items()})
        print('   final targets', {f: [['%.4f' % x for x in v] for v in vs] for f, vs in st['targets'].items()})
        for k in (0, 1):
            print('   balanced W class %d:' % k, ' '.join('%.4f' % v for v in st['cellsw'][k][1:]))
            print('   balanced P class %d:' % k, ' '.join('%.4f' % v for v in st['cellsp'][k][1:]))
        print('   working values', {k: ('%.7g' % v if isinstance(v, float) else v) for k, v in tr['work'].items()})
        for K in (1, 7, 2, 3, 4, 5, 6, 8):
            hot, G, S = tr['groups'][K]
            print('   purpose %2d: HOT %.6g  G0 G1 G2 %.6g %.6g %.6g  S %.6g' % (K, hot, G[0], G[1], G[2], S))
        print('   auto shares W', ['%.4f' % v for v in tr['shares'][0]], 'P', ['%.4f' % v for v in tr['shares'][1]])
        print('   ZAP', ['%.4f' % v for v in tr['zap'][1:]])
        print('   UNP', ['%.4f' % v for v in tr['unp'][1:]])
        print('   ORI', ['%.4f' % v for v in tr['ori']])
        print('   A (rates)', ['%.4f' % v for v in tr['a_rate'][1:]])
        print('   P final', ['%.4f' % v for v in tr['P'][1:]])
        print('   A final', ['%.4f' % v for v in tr['A'][1:]])
        print('   GENP', ['%.4f' % v for v in tr['genp'][1:]])
        print('   GENA', ['%.4f' % v for v in tr['gena'][1:]])
        print('   IPRO', model.ipro_all[zn][1:])


def selftest():
    """The routines above on the worked examples that the model's rules give with their results."""
    failures = []

    def near(what, got, want, tol=0.005):
        if any(abs(g - w) > tol for g, w in zip(got, want)):
            failures.append('%s: got %s, want %s' % (what, got, want))

    m = Model('.')
    # Vehicle curves, class 0: constant and linear terms only, regional average 1.5, zone average 2.5,
    # seed auto shares 25 each.
    m.curves['V'] = {(0, 0): [20.0, -10.0, 0.0, 0.0], (0, 1): [40.0, 0.0, 0.0, 0.0],
                     (0, 2): [30.0, 5.0, 0.0, 0.0], (0, 3): [10.0, 5.0, 0.0, 0.0]}
    m.avg['V'] = [1.5, 1.5]
    zone = m.getcurv([2.5, 2.5], 'V')[0]
    near('zone vehicle curve (shares of 100)', zone, [v * 100 / 100.0 for v in (10, 40, 35, 15, 0)])
    seedw = [[0.0] + [25.0 / 3] * 12, [0.0] * 13]
    seedp = [[0.0] * 17, [0.0] * 17]
    m.getsum(seedw, seedp, [2.5, 0.0, 0.0, 0.0, 0.0, 0.0])
    near('pivoted auto shares', m.vshr[0], [12.41, 24.19, 27.99, 35.41])
    # Fratar: 50 and 50 on the diagonal, rows 60/40, columns 50/50.
    mm = [[50.0, 0, 0, 0], [0, 50.0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0]]
    Model.frat(mm, [60.0, 40.0, 0, 0], [50.0, 50.0, 0, 0])
    near('fratar cells', [mm[0][0], mm[1][1]], [55.0, 45.0])
    # Household productions: HH0C 10, HHWC 20, three cells, three HBW rates.
    m = Model('.')
    m.pratew = {(1, 1, 0): 1.5, (1, 4, 0): 2.0, (1, 7, 1): 2.5}
    cw = [[0.0] * 13, [0.0] * 13]
    cw[0][1], cw[0][4], cw[1][7] = 50.0, 50.0, 100.0
    T = [fmul(fadd(fmul(fmul(m.pw(1, j, 0), 10.0), cw[0][j]), fmul(fmul(m.pw(1, j, 1), 20.0), cw[1][j])), SP_0_01)
         for j in range(1, 13)]
    p = 0.0
    for t in T:
        p = fadd(p, t)
    G = [sum(T[0:3]), sum(T[3:6]), sum(T[6:12])]
    near('HBW cell trips and production', [T[0], T[3], T[6], p], [7.5, 10.0, 50.0, 67.5], 1e-4)
    near('HBW auto shares', [100 * g / sum(G) for g in G], [11.11, 14.81, 74.07])
    # Attractions, HBO, area type 2.
    rates = [0.5, 1.2, 0.8, 0.0, 0.0, 0.9, 2.0]
    v = fmul(rates[0], 100.0)
    for x, r in ((200.0, 1.2), (300.0, 0.8), (600.0, 0.0), (1000.0, 0.9), (50.0, 2.0), (0.0, 0.0)):
        v = fadd(v, fmul(x, f32(r)))
    near('HBO attractions', [v], [1530.0], 1e-3)
    # Writers: a rate of 12.5 in seven columns, 0.5 in six and in four columns, ties, asterisks.
    for got, want in ((F(12.5, 7, 3), ' 12.500'), (F(1000.0, 7, 3), '*******'), (F(0.5, 6, 3), ' 0.500'),
                      (F(0.5, 4, 3), '.500'), (I(123456, 5), '*****'), (A('abc', 5), '  abc'), (A('abc', 2), 'ab'),
                      (free_real(12.5), '       12.50000'), (free_real(0.5), '      0.5000000'),
                      (free_real(0.0), '   0.000000E+00')):
        if got != want:
            failures.append('writer: got %r, want %r' % (got, want))
    for f in failures:
        print('selftest: ' + f)
    print('selftest:', 'passed' if not failures else '%d failures' % len(failures))
    return not failures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('region')
    ap.add_argument('rundir')
    ap.add_argument('--trace', type=int, nargs='*', default=[])
    ap.add_argument('--write')
    args = ap.parse_args()
    if not selftest():
        return 1
    m = Model(args.region)
    m.run()
    if args.trace:
        trace(m, args.trace)
        print('== balance factors BALF', ['%.6f' % v for v in m.balf[1:]], 'BALFO', ['%.6f' % v for v in m.balfo[1:]])
        print('== TOTP (final)', m.itotp[1:], 'TOTAI', m.itota[1:])
        print('== PTOT', ['%.4f' % v for v in m.ptot[1:]], 'TOTA', ['%.4f' % v for v in m.tota[1:]])
        print('== SUNA', ['%.4f' % v for v in m.suna[1:]], 'SORI', ['%.4f' % v for v in m.sori[1:]])
        print('== GENX', ['%.4f' % v for v in m.genx[1:]], 'GENY', ['%.4f' % v for v in m.geny[1:]])
        print('== schools', {t: [(s['taz'], s['roll'], s['tot'], s['alloc']) for s in m.school_trace['slots'][t]]
                             for t in (1, 2, 3)})
        print('== statistics', m.stat_values, m.reg)
    bad = 0
    for name, lines in sorted(m.files.items()):
        path = os.path.join(args.rundir, name)
        if not os.path.exists(path):
            print('%s: the program did not write it' % name)
            bad += 1
            continue
        n = compare(name, lines, file_lines(path, True))
        print('%-14s %s' % (name, 'same' if n == 0 else '%d differences' % n))
        bad += n
    out = os.path.join(args.rundir, 'stdout.txt')
    n = compare('stdout.txt', m.console, file_lines(out, False))
    print('%-14s %s' % ('console', 'same' if n == 0 else '%d differences' % n))
    bad += n
    if args.write:
        os.makedirs(args.write, exist_ok=True)
        for name, lines in m.files.items():
            with open(os.path.join(args.write, name), 'wb') as f:
                f.write(''.join(l + '\r\n' for l in lines).encode('latin-1'))
    return 0 if bad == 0 else 1


if __name__ == '__main__':
    sys.exit(main())
