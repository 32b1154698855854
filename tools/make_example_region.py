#!/usr/bin/env python3
"""Writes the input files of the example region "XY" into examples/region/.

The committed files are the reference; this script records how their numbers were made (zone
profiles, household distributions of the reference zones, curve fits) so that the region can be
regrown consistently. Run from anywhere: python3 tools/make_example_region.py
"""
import math
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "examples", "region")


# ---------------------------------------------------------------- fixed-column field writers
def I(w, v):
    s = str(int(v)).rjust(w)
    assert len(s) == w, (w, v)
    return s


def F(w, d, v):
    s = f"{v:{w}.{d}f}"
    assert len(s) == w, (w, d, v)
    return s


def A(w, text):
    assert len(text) <= w, (w, text)
    return text.ljust(w)


def write(name, lines):
    with open(os.path.join(OUT, name), "w", newline="\n") as f:
        for line in lines:
            f.write(line.rstrip() + "\n" if line.strip() else line + "\n")


# ---------------------------------------------------------------- the zones
# zone, name, area type 2035, area type 2040 (None: left out of the 2040 file), terminal code,
# district, reference zone, households 2035, households 2040, share of households with children,
# hotel/motel (occupied units, business, resort, motel class units),
# employment (industrial, commercial, service, other), POPK, PPK
ZONES = [
    (1, "MARKET SQUARE", 1, 1, 5, 1, 11, 180, 210, .10, (0, 0, 0, 0), (60, 2100, 3900, 40), 45, 350),
    (2, "RIVERFRONT", 1, 1, 5, 1, 11, 320, 420, .12, (310, 250, 0, 60), (90, 1500, 2600, 30), 45, 300),
    (3, "CONVENTION DISTRICT", 1, 1, 5, 1, 11, 150, 160, .08, (410, 0, 0, 0), (30, 900, 2400, 20), 40, 300),
    (4, "OLD MILL", 2, 2, 4, 1, 12, 980, 1040, .22, (0, 0, 0, 0), (420, 380, 650, 0), 15, 150),
    (5, "ST ANNES", 2, 2, 4, 1, 12, 1350, 1380, .26, (0, 0, 0, 0), (120, 450, 900, 0), 15, 125),
    (6, "COURTHOUSE HILL", 2, 2, 4, 1, 12, 1120, 1150, .24, (0, 0, 0, 0), (80, 300, 1800, 0), 20, 175),
    (7, "RAIL YARDS", 2, 2, 4, 1, 22, 860, 1300, .28, (0, 0, 0, 0), (650, 220, 260, 0), 10, 100),
    (8, "ELM PARK", 2, 2, 4, 1, 12, 1490, 1500, .25, (0, 0, 0, 0), (40, 260, 520, 0), 10, 100),
    (9, "NORTH END", 2, 2, 3, 2, 21, 1880, 1900, .40, (0, 0, 0, 0), (60, 180, 320, 0), 0, 0),
    (10, "MAPLE HEIGHTS", 2, 2, 3, 2, 21, 2240, 2260, .42, (0, 0, 0, 0), (50, 240, 380, 0), 0, 0),
    (11, "LINCOLN", 2, 2, 3, 2, 22, 1760, 1790, .33, (0, 0, 0, 0), (45, 150, 310, 0), 0, 0),
    (12, "COLLEGE HILL", 2, 2, 3, 2, 12, 1420, 1450, .15, (0, 0, 0, 0), (30, 320, 1100, 0), 0, 0),
    (13, "EAST GATE", 2, 2, 3, 2, 22, 1630, 1660, .31, (0, 0, 0, 0), (210, 520, 410, 0), 0, 0),
    (14, "WEST SIDE", 2, 2, 3, 3, 21, 2050, 2080, .41, (0, 0, 0, 0), (70, 210, 330, 0), 0, 0),
    (15, "HARBOR VIEW", 2, 2, 3, 3, 22, 1310, 1330, .29, (0, 0, 0, 0), (380, 280, 240, 0), 0, 0),
    (16, "FAIRGROUNDS", 2, 2, 3, 3, 22, 940, 960, .30, (0, 0, 0, 0), (150, 420, 520, 0), 0, 0),
    (17, "SOUTH END", 2, 2, 3, 3, 21, 1980, 2010, .39, (0, 0, 0, 0), (60, 230, 290, 0), 0, 0),
    (18, "CANAL STREET", 2, 2, 3, 3, 22, 1210, 1240, .31, (0, 0, 0, 0), (520, 340, 280, 0), 0, 0),
    (19, "OAK RIDGE", 3, 3, 2, 4, 32, 2310, 2480, .36, (0, 0, 0, 0), (90, 480, 620, 0), 0, 0),
    (20, "INTERCHANGE", 3, 3, 2, 4, 32, 870, 920, .30, (150, 0, 0, 150), (140, 620, 1900, 0), 0, 0),
    (21, "BRIARWOOD", 3, 3, 2, 4, 31, 2760, 2900, .47, (0, 0, 0, 0), (30, 160, 240, 0), 0, 0),
    (22, "PINE VALLEY", 3, 3, 2, 4, 31, 2580, 2750, .46, (0, 0, 0, 0), (40, 190, 280, 0), 0, 0),
    (23, "LAKESIDE", 3, 3, 2, 5, 31, 2940, 2990, .45, (0, 0, 0, 0), (20, 210, 260, 0), 0, 0),
    (24, "MEADOWBROOK", 3, 3, 2, 5, 32, 2150, 2420, .38, (0, 0, 0, 0), (60, 280, 420, 0), 0, 0),
    (25, "ASHFORD", 3, 3, 2, 5, 32, 1870, 2050, .37, (0, 0, 0, 0), (50, 350, 380, 0), 0, 0),
    (26, "CEDAR GROVE", 3, 3, 2, 5, 31, 2460, 2700, .48, (0, 0, 0, 0), (25, 140, 230, 0), 0, 0),
    (27, "WILLOW CREEK", 3, 3, 2, 5, 31, 1690, 2210, .44, (0, 0, 0, 0), (30, 120, 190, 0), 0, 0),
    (28, "SHOPPING CENTRE", 3, 3, 2, 4, 32, 540, 580, .28, (0, 0, 0, 0), (40, 1850, 420, 0), 0, 0),
    (29, "GREENFIELD VILLAGE", 4, 3, 1, 6, 41, 820, 1150, .36, (0, 0, 0, 0), (80, 160, 170, 60), 0, 0),
    (30, "INDUSTRIAL PARK", 4, 3, 1, 6, 41, 40, 40, .20, (0, 0, 0, 0), (2450, 120, 180, 0), 0, 0),
    (31, "HILLCREST", 4, 3, 1, 6, 41, 760, 1020, .35, (0, 0, 0, 0), (60, 90, 140, 50), 0, 0),
    (32, "MILLBROOK", 4, 4, 1, 6, 42, 680, 700, .36, (0, 0, 0, 0), (70, 110, 150, 80), 0, 0),
    (33, "FORT CALDER", 4, 4, 1, 6, 0, 640, 640, .55, (0, 0, 0, 0), (90, 60, 1650, 150), 0, 0),
    (34, "REGIONAL AIRPORT", 0, 0, 2, 6, 0, 0, 0, 0.0, (180, 180, 0, 0), (150, 220, 640, 0), 0, 0),
    (35, "LAKE RESORT", 4, 4, 1, 6, 42, 310, 330, .25, (90, 0, 90, 0), (10, 60, 190, 20), 0, 0),
    (36, "STATE FOREST", 4, None, 1, 6, 42, 25, 25, .30, (0, 0, 0, 0), (5, 10, 35, 15), 0, 0),
    # zones 37 and 38 are internal zones of the 2040 growth plan only
    (37, "BUSINESS PARK", 3, 3, 2, 4, 32, 0, 0, 0.0, (0, 0, 0, 0), (420, 380, 1100, 0), 0, 0),
    (38, "NORTH MEADOWS", 3, 3, 1, 4, 31, 0, 1450, .50, (0, 0, 0, 0), (10, 40, 60, 0), 0, 0),
]

# Reference zones of the household survey: households, share with children, and average
# vehicles, workers and persons per household (without children, with children).
REFS = {
    0: ("XY REGION COMPOSITE", 3200, .35, 1.42, 1.82, 1.00, 1.50, 1.85, 3.72),
    11: ("DOWNTOWN APARTMENTS", 900, .12, 0.78, 1.10, 0.86, 1.32, 1.46, 3.25),
    12: ("INNER CITY", 1400, .25, 1.06, 1.42, 0.92, 1.38, 1.66, 3.52),
    21: ("URBAN FAMILY", 1800, .41, 1.34, 1.74, 1.01, 1.51, 1.86, 3.71),
    22: ("URBAN MIXED", 1600, .30, 1.24, 1.60, 0.95, 1.45, 1.76, 3.61),
    31: ("SUBURBAN FAMILY", 2200, .46, 1.78, 2.18, 1.14, 1.64, 2.02, 3.92),
    32: ("SUBURBAN MIXED", 1900, .36, 1.60, 1.98, 1.05, 1.55, 1.90, 3.80),
    41: ("RURAL VILLAGE", 1100, .34, 1.70, 2.08, 0.96, 1.50, 1.96, 3.82),
    42: ("RURAL OPEN COUNTRY", 700, .35, 1.98, 2.38, 1.08, 1.58, 2.10, 4.00),
}

AVG = {"V": (1.40, 1.80), "W": (1.00, 1.50), "P": (1.85, 3.70)}  # regional averages by class


def zone_profile(z):
    """Averages of a zone: its reference zone's, with a small zone-specific deviation."""
    ref = REFS[z[6]] if z[6] in REFS else REFS[0]
    rng = random.Random(1000 + z[0])
    dev = lambda: 1.0 + rng.uniform(-0.06, 0.06)
    v0, v1, w0, w1, p0, p1 = ref[3:9]
    return (v0 * dev(), v1 * dev(), w0 * dev(), w1 * dev(), max(1.05, p0 * dev()), max(2.4, p1 * dev()))


# ---------------------------------------------------------------- distributions
def solve(f, target, lo, hi):
    """x in [lo, hi] with f(x) = target for an increasing f (bisection)."""
    for _ in range(80):
        mid = (lo + hi) / 2
        if f(mid) < target:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def capped_poisson(lam, n):
    """Poisson(lam) over 0..n-1, the last class taking the tail."""
    p = [math.exp(-lam) * lam ** k / math.factorial(k) for k in range(n - 1)]
    p.append(max(0.0, 1.0 - sum(p)))
    return p


def binomial(n, q):
    return [math.comb(n, k) * q ** k * (1 - q) ** (n - k) for k in range(n + 1)]


def ordered_logit(cuts, s):
    """Shares of ordered classes with logistic cut points, shifted by s."""
    cdf = [1 / (1 + math.exp(-(c - s))) for c in cuts] + [1.0]
    return [cdf[0]] + [cdf[i] - cdf[i - 1] for i in range(1, len(cdf))]


AUTO_CUTS = [-1.9, 0.2, 2.1]


def household_table(n_hh, pc, v0, v1, w0, w1, p0, p1):
    """Households by (children class, persons 1..5, autos 0..3, workers 0..3)."""
    table = {}
    for c, share, vm, wm, pm in ((0, 1 - pc, v0, w0, p0), (1, pc, v1, w1, p1)):
        pmin = 1 if c == 0 else 2
        ncls = 5 - pmin + 1
        top = 5.4
        pmean = lambda lam: sum(
            (pmin + k if k < ncls - 1 else top) * q for k, q in enumerate(capped_poisson(lam, ncls)))
        pdist = capped_poisson(solve(pmean, pm, 0.01, 6.0), ncls)

        def adults(p):
            return min(p, 3) if c == 0 else (1 if p == 2 else (2 if p < 5 else 3))

        def wmax(p):
            return 1 if p == 1 else (2 if p == 2 else 3)

        def wdist(p, q):
            n = min(adults(p), wmax(p))
            return binomial(n, q)

        wmean = lambda q: sum(pdist[k] * sum(w * x for w, x in enumerate(wdist(pmin + k, q))) for k in range(ncls))
        qw = solve(wmean, wm, 0.0, 1.0)

        def adist(p, w, s):
            return ordered_logit(AUTO_CUTS, s + 0.35 * w + 0.15 * min(p, 4))

        def vmean(s):
            tot = 0.0
            for k in range(ncls):
                p = pmin + k
                for w, pw in enumerate(wdist(p, qw)):
                    a = adist(p, w, s)
                    tot += pdist[k] * pw * (a[1] + 2 * a[2] + 3.2 * a[3])
            return tot

        sv = solve(vmean, vm, -8.0, 8.0)
        for k in range(ncls):
            p = pmin + k
            for w, pw in enumerate(wdist(p, qw)):
                for a, pa in enumerate(adist(p, w, sv)):
                    table[(c, p, a, w)] = n_hh * share * pdist[k] * pw * pa
    return table


# Block starts and group lengths of the 176 counts of a reference-zone record.
BLOCKS = {(1, 2): (4, 4), (1, 3): (21, 5), (1, 4): (42, 5), (1, 5): (63, 5),
          (0, 1): (85, 3), (0, 2): (98, 4), (0, 3): (115, 5), (0, 4): (136, 5), (0, 5): (157, 5)}


def position(c, p, a, w):
    s, g = BLOCKS[(c, p)]
    assert 0 <= w <= g - 2
    return s + 1 + a * g + w


def stp_line(label, number_field, counts):
    assert len(number_field) == 5
    return A(25, label) + number_field + "".join(I(10, counts[k]) for k in range(1, 177))


SHORT = {0: "XY REGION", 11: "DOWNTOWN", 12: "INNER CITY", 21: "URBAN FAM", 22: "URBAN MIX",
         31: "SUBURB FAM", 32: "SUBURB MIX", 41: "RURAL VILL", 42: "RURAL OPEN"}


def make_stp60():
    records = []  # (sort key for the file order, line)
    total = [0] * 177
    # which records each reference zone is split into: parts by children class and persons
    splits = {
        0: [("ALL HH", lambda c, p: True)],
        11: [("W/ CHILDREN", lambda c, p: c == 1), ("NO CHILDREN", lambda c, p: c == 0)],
        12: [("W/ CHILDREN", lambda c, p: c == 1), ("NO CH 1-2 PERS", lambda c, p: c == 0 and p <= 2),
             ("NO CH 3+ PERS", lambda c, p: c == 0 and p >= 3)],
        21: [("W/ CH 2-3 PERS", lambda c, p: c == 1 and p <= 3), ("W/ CH 4+ PERS", lambda c, p: c == 1 and p >= 4),
             ("NO CHILDREN", lambda c, p: c == 0)],
        22: [("MIXED A", lambda c, p: (c == 0 and p <= 2) or (c == 1 and p == 3)),
             ("MIXED B", lambda c, p: not ((c == 0 and p <= 2) or (c == 1 and p == 3)))],
        31: [("W/ CHILDREN", lambda c, p: c == 1), ("NO CHILDREN", lambda c, p: c == 0)],
        32: [("W/ CHILDREN", lambda c, p: c == 1), ("NO CH 1 PERS", lambda c, p: c == 0 and p == 1),
             ("NO CH 2+ PERS", lambda c, p: c == 0 and p >= 2)],
        41: [("ALL HH", lambda c, p: True)],
        42: [("W/ CHILDREN", lambda c, p: c == 1), ("NO CHILDREN", lambda c, p: c == 0)],
    }
    # reference numbers written as a number plus a part letter in column 30 (columns 26-29),
    # the others right-aligned in columns 27-30
    lettered = {11, 22, 32}
    for ref, (_, n_hh, pc, v0, v1, w0, w1, p0, p1) in REFS.items():
        table = household_table(n_hh, pc, v0, v1, w0, w1, p0, p1)
        for part, (pname, keep) in enumerate(splits[ref]):
            counts = [0] * 177
            for (c, p, a, w), x in table.items():
                if keep(c, p):
                    counts[position(c, p, a, w)] += int(round(x))
            for k in range(177):
                total[k] += counts[k]
            if ref in lettered:
                field = I(4, ref) + "ABCD"[part]
            else:
                field = I(5, ref)
            label = f"{SHORT[ref]:<11}{pname}"
            records.append(((ref * 7919 + part * 104729) % 97, stp_line(label, field, counts)))
    records.sort()
    lines = [line for _, line in records]
    # the regional total record carries a number above 9000 and is not used as a reference zone
    lines.insert(len(lines) // 2, stp_line("XY REGION TOTAL (CHECK)", " 9999", total))
    write("STP60XY.SYN", lines)


# ---------------------------------------------------------------- zone files
def households(z, year):
    hh = z[7] if year == 35 else z[8]
    pc = z[9]
    hhwc = int(round(hh * pc))
    hh0c = hh - hhwc
    v0, v1, w0, w1, p0, p1 = zone_profile(z)
    if year == 40:
        v0, v1 = v0 * 1.03, v1 * 1.03  # a little more car ownership by 2040
    rec = dict(hh0c=hh0c, hhwc=hhwc,
               v0c=round(hh0c * v0), vwc=round(hhwc * v1),
               w0c=round(hh0c * w0), wwc=round(hhwc * w1),
               p0c=round(hh0c * p0), pwc=round(hhwc * p1))
    assert rec["p0c"] >= rec["hh0c"] and rec["pwc"] >= 2 * rec["hhwc"]
    return rec


def make_zdata1b(year, yralt, nzones):
    lines = []
    for z in ZONES[:nzones]:
        h = households(z, year)
        hm, bh, rh, mh = z[10]
        if year == 40 and hm:
            hm, bh, rh, mh = (round(x * 1.1) for x in (hm, bh, rh, mh))
        exurb = 1 if z[2] == 4 or z[3] is None else 0
        hh = h["hh0c"] + h["hhwc"]
        dut = round(hh / 0.94)
        sf = 0.2 if z[2] == 1 else (0.5 if z[2] == 2 else 0.8)
        hmt = round(hm / 0.7)
        lines.append(
            I(6, z[0]) + I(6, z[6]) + I(6, h["hh0c"]) + I(6, h["hhwc"]) + I(6, h["v0c"]) + I(6, h["vwc"])
            + I(6, h["w0c"]) + I(6, h["wwc"]) + I(6, h["p0c"]) + I(6, h["pwc"]) + I(6, hm) + I(3, exurb)
            + " " * 9 + I(1, 1) + I(6, dut) + F(4, 1, 1.0) + F(4, 1, 1.0) + F(4, 1, sf) + F(4, 1, sf)
            + F(4, 1, 1 - sf) + F(4, 1, 1 - sf) + I(6, hmt) + F(4, 1, 1.0) + F(4, 1, 1.0)
            + I(6, bh) + I(6, rh) + I(6, mh))
    write("ZDATA1B." + yralt, lines)


def make_zdata2():
    lines = []
    for z in ZONES:
        ei, ec, es, eo = z[11]
        lines.append(" " + I(3, z[5]) + I(4, z[0]) + I(6, ei) + I(6, ec) + I(6, es) + I(6, ei + ec + es + eo)
                     + I(6, sroll_2035(z[0])) + I(4, z[12]) + I(4, z[13]) + " " * 9 + I(1, 1))
    write("ZDATA2XY.TEM", lines)


def make_area_types():
    lines = []
    order = [z for z in ZONES if z[0] <= 36]
    for i, z in enumerate(order):
        if i and z[2] != order[i - 1][2]:
            lines.append("")  # blank lines between groups are passed over
        lines.append(I(4, z[0]) + " " * 5 + I(2, z[2]) + " " * 2 + I(1, z[4]))
    # the planned zones of the growth plan follow; in a 36-zone alternative reading stops at them
    lines.append("")
    for z in ZONES[36:]:
        lines.append(I(4, z[0]) + " " * 5 + I(2, z[2]) + " " * 2 + I(1, z[4]))
    write("ATXY_35.DAT", lines)
    lines = []
    for z in ZONES:
        if z[3] is None:
            continue
        lines.append(I(4, z[0]) + " " * 5 + I(2, z[3]) + " " * 2 + I(1, z[4]))
    write("ATXY_40.DAT", lines)


# ---------------------------------------------------------------- schools
GRADE = {2: 380, 9: 520, 14: 560, 21: 610, 26: 580, 31: 340}
MIDDLE = {10: 780, 22: 840, 32: 420}
HIGH = {11: 1350, 24: 1480}
GRADE_40 = {**GRADE, 21: 640, 26: 620, 38: 450}
MIDDLE_40 = {**MIDDLE, 22: 900}
HIGH_40 = {**HIGH, 24: 1620}
NONPUBLIC = {5: (450, 1.60), 17: (300, 0.0), 25: (650, 1.50)}  # enrollment, own rate
COLLEGE = {12: (3500, 0.0), 19: (1800, 1.30)}
TPSTUD = {(1, 9): 1.45, (3, 11): 1.15, (2, 22): 1.25}


def designated(zone, year):
    if zone == 34:
        return (0, 0, 0)  # the airport zone has no school district
    g = (2 if zone <= 8 else 9 if zone <= 13 else 14 if zone <= 18 else 21 if zone in (19, 20, 21, 28)
         else 26 if zone <= 27 else 31)
    if year == 40 and zone in (29, 31, 37, 38):
        g = 38
    m = 10 if zone <= 13 else 22 if zone <= 28 or zone in (37, 38) else 32
    h = 11 if zone <= 18 else 24
    return (g, m, h)


def sroll_2035(zone):
    return (GRADE.get(zone, 0) + MIDDLE.get(zone, 0) + HIGH.get(zone, 0)
            + NONPUBLIC.get(zone, (0, 0))[0] + COLLEGE.get(zone, (0, 0))[0])


def make_school(yralt, year, nzones):
    grade, middle, high = (GRADE, MIDDLE, HIGH) if year == 35 else (GRADE_40, MIDDLE_40, HIGH_40)
    lines = []
    for z in ZONES[:nzones]:
        n = z[0]
        desg = designated(n, year)
        roll = (grade.get(n, 0), middle.get(n, 0), high.get(n, 0))
        enr1, rs1 = NONPUBLIC.get(n, (0, 0.0))
        enr2, rs2 = COLLEGE.get(n, (0, 0.0))
        if year == 40:
            enr2 = round(enr2 * 1.1)
        tp = [TPSTUD.get((t, n), 0.0) for t in (1, 2, 3)]
        lines.append(I(4, n) + "".join(I(6, d) for d in desg) + "".join(I(6, r) for r in roll)
                     + I(6, enr1) + I(6, enr2) + "".join(F(6, 2, x) for x in tp)
                     + F(6, 2, rs1) + F(6, 2, rs2) + " " * 9 + I(1, 1))
    write("SCHOOL." + yralt, lines)


# ---------------------------------------------------------------- special generators
def spgen(zone, flags, trips, pct, emp=(0, 0, 0), enroll=0, du=0, hm=0, comment=""):
    assert len(pct) == 12 and len(flags) == 2
    return ("3   " + I(4, zone) + flags + I(6, trips) + "".join(I(3, p) for p in pct)
            + "".join(I(5, v) for v in (*emp, enroll, du, hm)) + A(25, comment))


def airport(zone, enplanements):
    return "A   " + I(4, zone) + I(8, enplanements)


#          HBW HBSH HBSR HBSCH HBUNV HBO NHBW NHBO AIRP 4T SU COMB
CONVENTION = [5, 5, 30, 0, 0, 20, 15, 25, 0, 0, 0, 0]
RETIREMENT = [70, 0, 0, 0, 0, 30, 0, 0, 0, 0, 0, 0]
BASE = [38, 10, 12, 0, 0, 22, 8, 10, 0, 0, 0, 0]
COLLEGE_TRIPS = [0, 0, 0, 0, 70, 0, 10, 20, 0, 0, 0, 0]
HOSPITAL = [30, 0, 0, 0, 0, 30, 15, 25, 0, 0, 0, 0]
ACADEMY = [0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0]
EVENING = [0, 0, 0, 0, 80, 0, 0, 20, 0, 0, 0, 0]
STADIUM = [0, 0, 60, 0, 0, 10, 0, 30, 0, 0, 0, 0]


def make_zdata3b():
    write("ZDATA3B.35A", [
        "C XY REGION SPECIAL GENERATORS - 2035 ALTERNATIVE A",
        "C   ZONE/FLAGS/TRIPS/PERCENT BY PURPOSE/EMP TOT,COM,SER/ENROLL/DU/HM/NAME",
        spgen(3, "P+", 4000, CONVENTION, (120, 20, 100), comment="CONVENTION CTR"),
        spgen(8, "P-", 380, RETIREMENT, (35, 0, 35), du=250, comment="RETIREMENT HOMES ELM PARK"),
        spgen(33, "PT", 5200, BASE, (1500, 0, 1500), du=600, comment="FORT CALDER"),
        spgen(12, "AT", 6500, COLLEGE_TRIPS, (450, 0, 450), 3500, 180, comment="XY STATE COLLEGE"),
        spgen(20, "A+", 2600, HOSPITAL, comment="MEDICAL CENTRE"),
        spgen(25, "A-", 240, ACADEMY, comment="ACADEMY CUTBACK ASHFORD"),
        spgen(19, "a+", 900, EVENING, comment="EVENING CLASSES CC"),
        "c airport: daily enplanements",
        airport(34, 1200),
        spgen(0, "  ", 0, [0] * 12, comment="END OF GENERATORS"),
        spgen(28, "P+", 3000, STADIUM, comment="STADIUM - NOT YET OPEN"),
    ])
    write("ZDATA3B.40B", [
        "C XY REGION SPECIAL GENERATORS - 2040 ALTERNATIVE B (GROWTH PLAN)",
        "C   ZONE/FLAGS/TRIPS/PERCENT BY PURPOSE/EMP TOT,COM,SER/ENROLL/DU/HM/NAME",
        spgen(3, "P+", 5500, CONVENTION, (160, 30, 130), comment="CONVENTION CTR EXPANDED"),
        spgen(28, "P+", 3000, STADIUM, (60, 20, 40), comment="STADIUM"),
        spgen(8, "p-", 400, RETIREMENT, (40, 0, 40), du=260, comment="RETIREMENT HOMES ELM PARK"),
        spgen(33, "Pt", 4300, BASE, (1200, 0, 1200), du=500, comment="FORT CALDER (REDUCED)"),
        spgen(12, "AT", 7200, COLLEGE_TRIPS, (500, 0, 500), 3900, 220, comment="XY STATE COLLEGE"),
        spgen(20, "A+", 3100, HOSPITAL, comment="MEDICAL CENTRE"),
        spgen(25, "A-", 300, ACADEMY, comment="ACADEMY CUTBACK ASHFORD"),
        "C airport: daily enplanements",
        airport(34, 1600),
        spgen(0, "  ", 0, [0] * 12, comment="END OF GENERATORS"),
    ])


# ---------------------------------------------------------------- external stations
STATIONS = [
    # name, productions 2035, attractions 2035, growth to 2040, urban flag, HBW autos %, other autos %
    ("US 12 WEST", 6200, 5900, 1.12, 0, (2, 20, 78), (3, 24, 73)),
    ("STATE ROUTE 7 NORTH", 2600, 2450, 1.08, 1, (4, 26, 70), (5, 30, 65)),
    ("INTERSTATE 5 SOUTH", 14100, 13800, 1.15, 0, (1, 16, 83), (2, 20, 78)),
]
EXT_P = [24, 7, 9, 0, 2, 15, 11, 18, 1, 6, 4, 3]
EXT_A = [28, 8, 8, 0, 1, 14, 10, 17, 1, 6, 4, 3]


def make_zdata4b(yralt, first, growth_year):
    lines = ["C XY EXTERNAL STATIONS " + ("2035" if growth_year == 35 else "2040"),
             "C ZONE PRODS <-PCT BY PURPOSE 1-12--> ATTRS <-PCT BY PURPOSE 1-12--> URB HBW 0 1 2+ OTH 0 1 2+ ROAD"]
    for i, (name, tp, ta, g, urb, hbw, oth) in enumerate(STATIONS):
        if growth_year == 40:
            tp, ta = round(tp * g), round(ta * g)
        lines.append("4   " + I(4, first + i) + I(6, tp) + "".join(I(3, p) for p in EXT_P) + I(6, ta)
                     + "".join(I(3, p) for p in EXT_A) + I(3, urb) + "".join(I(3, p) for p in hbw)
                     + "".join(I(3, p) for p in oth) + A(27, "  " + name))
    write("ZDATA4B." + yralt, lines)


# ---------------------------------------------------------------- trip rates
def prod_record(p, k, a, rates):
    rates = list(rates) + [0.0] * (5 - len(rates))
    return "P" + I(6, p) + I(6, k) + I(6, a) + " " + "".join(F(6, 3, r) for r in rates)


def rate_record(kind, p, at, rates):
    return kind + I(6, p) + I(3, at) + " " + "".join(F(6, 3, r) for r in rates)


def worker_rates(p, k, a):
    if p == 1:
        base = (0.0, 1.22 + 0.06 * a, 2.36 + 0.12 * a)
        return base if k == 0 else tuple(max(0.0, r - 0.04) for r in base)
    base = (0.0, 0.42 + 0.14 * a, 0.80 + 0.22 * a)  # NHBW
    return base if k == 0 else tuple(max(0.0, r - 0.05) for r in base)


def person_rates(p, k, a):
    out = []
    for n in range(1, 5):
        if k == 1 and n == 1:
            out.append(0.0)  # no one-person households with children
            continue
        if p == 2:
            r = 0.36 + 0.17 * (n - 1) + 0.09 * a + 0.05 * k
        elif p == 3:
            r = 0.30 + 0.19 * (n - 1) + 0.08 * a + 0.15 * k
        elif p == 4:
            r = 0.0 if k == 0 else {2: 0.10, 3: 0.14, 4: 0.22}[n] + 0.02 * a
        elif p == 5:
            r = ({1: 0.12, 2: 0.18, 3: 0.28, 4: 0.36}[n] if k == 0 else {2: 0.05, 3: 0.09, 4: 0.14}[n]) + 0.02 * a
        elif p == 6:
            r = 0.85 + 0.50 * (n - 1) + 0.12 * a + 0.25 * k
        else:  # 8, NHBO
            r = 0.62 + 0.32 * (n - 1) + 0.16 * a + 0.10 * k
        out.append(round(r, 3))
    return tuple(out)


HOTEL = {  # business, leisure, motel class rates and the rate per occupied unit
    1: (0.40, 0.05, 0.20, 0.25), 2: (0.20, 0.60, 0.30, 0.30), 3: (0.35, 1.10, 0.40, 0.50),
    6: (0.50, 0.80, 0.45, 0.55), 7: (0.60, 0.10, 0.30, 0.35), 8: (0.70, 1.00, 0.50, 0.70),
}

# attraction rates: industrial, commercial, service, total employment, enrollment, dwellings, hotel
ATTR = {
    1: (0.0, 0.0, 0.0, 1.40, 0.0, 0.0, 0.0),
    2: (0.0, 3.60, 0.0, 0.0, 0.0, 0.15, 0.0),
    3: (0.0, 0.40, 0.45, 0.0, 0.0, 0.55, 0.60),
    4: (0.0, 0.0, 0.0, 0.0, 1.35, 0.0, 0.0),
    5: (0.0, 0.0, 0.0, 0.0, 1.10, 0.0, 0.0),
    6: (0.15, 1.30, 1.10, 0.0, 0.0, 0.80, 0.30),
    7: (0.30, 0.90, 0.75, 0.0, 0.0, 0.12, 0.20),
    8: (0.10, 2.10, 0.60, 0.0, 0.0, 0.45, 0.50),
    9: (0.0, 0.010, 0.020, 0.0, 0.0, 0.004, 0.350),
    10: (0.60, 0.80, 0.30, 0.0, 0.0, 0.25, 0.0),
    11: (0.25, 0.20, 0.06, 0.0, 0.0, 0.04, 0.0),
    12: (0.18, 0.06, 0.01, 0.0, 0.0, 0.005, 0.0),
}
ORIG = {
    7: (0.30, 0.95, 0.80, 0.0, 0.0, 0.15, 0.25),
    8: (0.10, 2.20, 0.65, 0.0, 0.0, 0.50, 0.55),
}
# area type factors: non-work purposes, shopping, trucks
AT_FACTORS = {0: (0.9, 0.5, 1.1), 1: (0.8, 0.6, 0.8), 2: (1.0, 0.9, 1.0), 3: (1.05, 1.1, 1.0),
              4: (1.1, 1.3, 1.2), 5: (1.1, 1.3, 1.2)}


def area_rates(table, p, at):
    fn, fs, ft = AT_FACTORS[at]
    r = list(table[p])
    if p == 2:
        r[1] *= fs
    elif p in (3, 6, 7, 8):
        r = [x * fn for x in r]
    elif p >= 10:
        r = [x * ft for x in r]
    elif p == 4:
        r[4] = {0: 1.30, 1: 1.25, 2: 1.30, 3: 1.35, 4: 1.45, 5: 1.45}[at]
    return [round(x, 3) for x in r]


# ---- disaggregation curves: cubic fits to share models around the regional averages
def lstsq_cubic(xs, ys):
    m = [[sum(x ** (i + j) for x in xs) for j in range(4)] for i in range(4)]
    b = [sum(y * x ** i for x, y in zip(xs, ys)) for i in range(4)]
    for i in range(4):  # Gauss-Jordan
        piv = m[i][i]
        m[i] = [v / piv for v in m[i]]
        b[i] /= piv
        for r in range(4):
            if r != i:
                f = m[r][i]
                m[r] = [a - f * c for a, c in zip(m[r], m[i])]
                b[r] -= f * b[i]
    return b


def share_models():
    """For each family and class: a function from the average per household to percent shares."""
    def autos(mean):
        s = solve(lambda s: (lambda a: a[1] + 2 * a[2] + 3.2 * a[3])(ordered_logit(AUTO_CUTS, s)), mean, -10, 10)
        return [100 * x for x in ordered_logit(AUTO_CUTS, s)]

    def workers(mean, cuts):
        s = solve(lambda s: (lambda a: a[1] + 2 * a[2] + 3 * a[3])(ordered_logit(cuts, s)), mean, -10, 10)
        return [100 * x for x in ordered_logit(cuts, s)]

    def persons(mean, k):
        if k == 0:
            cuts = [0.0, 1.9, 3.0]
            val = lambda a: a[0] + 2 * a[1] + 3 * a[2] + 4.2 * a[3]
            s = solve(lambda s: val(ordered_logit(cuts, s)), mean, -10, 10)
            return [100 * x for x in ordered_logit(cuts, s)]
        cuts = [-1.0, 0.4]
        val = lambda a: 2 * a[0] + 3 * a[1] + 4.2 * a[2]
        s = solve(lambda s: val(ordered_logit(cuts, s)), mean, -10, 10)
        return [0.0] + [100 * x for x in ordered_logit(cuts, s)]

    return {
        ("V", 0): autos, ("V", 1): autos,
        ("W", 0): lambda m: workers(m, [-0.3, 1.6, 4.2]), ("W", 1): lambda m: workers(m, [-2.0, 0.6, 3.4]),
        ("P", 0): lambda m: persons(m, 0), ("P", 1): lambda m: persons(m, 1),
    }


def curve_coefficients():
    models = share_models()
    span = {"V": 1.0, "W": 0.7, "P": {0: 0.7, 1: 1.0}}
    coef = {}
    for (fam, k), model in models.items():
        r = span[fam][k] if isinstance(span[fam], dict) else span[fam]
        xs = [-r + 2 * r * i / 40 for i in range(41)]
        shares = [model(AVG[fam][k] + x) for x in xs]
        for n in range(len(shares[0])):
            c = lstsq_cubic(xs, [s[n] for s in shares])
            coef[(fam, k, n if fam != "P" else n + 1)] = [round(v, 6) for v in c]
    return coef


def curve_record(k, fam, n, c):
    cols = {"V": (str(n), " ", " "), "W": (" ", str(n), " "), "P": (" ", " ", str(n))}[fam]
    return "D    " + str(k) + "   " + cols[0] + "   " + cols[1] + "   " + cols[2] + "".join(F(10, 6, x) for x in c)


def make_grateb():
    lines = ["C XY REGION TRIP RATES (DAILY PERSON AND TRUCK TRIPS)",
             "C",
             "C P RECORDS: PURPOSE, CHILDREN CLASS (0 WITHOUT, 1 WITH), AUTOS 0-3; RATES FOR",
             "C   0/1/2+ WORKERS (PURPOSES 1, 7) OR 1/2/3/4+ PERSONS (OTHER PURPOSES)"]
    for k in (0, 1):
        for a in range(4):
            for p in (1, 7):
                lines.append(prod_record(p, k, a, worker_rates(p, k, a)))
            for p in (2, 3, 4, 5, 6, 8):
                lines.append(prod_record(p, k, a, person_rates(p, k, a)))
    lines += ["C", "C HOTEL/MOTEL RATES (AUTOS 9): BUSINESS, LEISURE, MOTEL, UNUSED, PER OCCUPIED UNIT"]
    for p, (b, l, m, h) in HOTEL.items():
        lines.append(prod_record(p, 0, 9, (b, l, m, 0.0, h)))
    lines += ["C", "C AIRPORT TRIPS PER DAILY ENPLANEMENT", prod_record(9, 0, 0, (1.65,))]
    lines += ["C", "C ATTRACTION (A) AND NHB ORIGIN (O) RATES BY AREA TYPE 0-5:",
              "C   IND.EMP COM.EMP SER.EMP TOT.EMP ENROLL DWELL.UNITS HOTEL/MOTEL UNITS"]
    for at in range(6):
        for p in range(1, 13):
            lines.append(rate_record("A", p, at, area_rates(ATTR, p, at)))
        for p in (7, 8):
            lines.append(rate_record("O", p, at, area_rates(ORIG, p, at)))
    lines += ["C", "C REGIONAL AVERAGES BY CHILDREN CLASS: VEHICLES, WORKERS, PERSONS PER HOUSEHOLD"]
    for k in (0, 1):
        lines.append("V" + I(5, k) + F(8, 5, AVG["V"][k]) + F(8, 5, AVG["W"][k]) + F(8, 5, AVG["P"][k]))
    lines += ["C", "C DISAGGREGATION CURVES: CLASS, VEHICLE/WORKER/PERSON CURVE, CUBIC IN (AVERAGE - REGIONAL AVERAGE)"]
    coef = curve_coefficients()
    for fam in ("V", "W", "P"):
        for k in (0, 1):
            for n in (range(4) if fam != "P" else range(1, 5)):
                lines.append(curve_record(k, fam, n, coef[(fam, k, n)]))
    write("GRATEBXY.SYN", lines)
    return coef


# ---------------------------------------------------------------- auto ownership, control files
def make_aown(nzones=10):
    autos = share_models()[("V", 0)]
    lines = []
    for z in ZONES[:nzones]:
        h = households(z, 35)
        v0 = h["v0c"] / max(1, h["hh0c"])
        v1 = h["vwc"] / max(1, h["hhwc"])
        s = [x / 100 for x in autos(v0)] + [x / 100 for x in autos(v1)]
        fields = [round(x, 4) for x in s]
        for base in (0, 4):  # make each class add to exactly 1
            fields[base + 1] = round(1 - fields[base] - fields[base + 2] - fields[base + 3], 4)
        lines.append(" " * 7 + I(5, z[0]) + " " * 3 + "".join(" " + F(7, 4, x) for x in fields))
    write("aown_XY.csv", lines)


def make_control_files():
    write("QORVEX.CTL", ["C SUITE CONTROL FILE OF THE XY EXAMPLE REGION", " FILEIN", "XYR", " FILEOUT", "XYR"])
    write("PROFILE.MAS", ["* MODEL PROFILE OF THE XY EXAMPLE REGION", " REGION", "XY EXAMPLE REGION",
                          " SCENARIO", "FUTURE", " BALATTR", "1"])
    write("RUN.CTL", ["XY", "35A", I(4, 36), I(4, 39), I(4, 401),
                      "XY EXAMPLE REGION - 2035 ALTERNATIVE A - 36 ZONES, 3 EXTERNAL STATIONS", "",
                      "XY", "40B", I(4, 38), I(4, 41), I(4, 401),
                      "XY EXAMPLE REGION - 2040 ALTERNATIVE B - GROWTH PLAN, 38 ZONES, 3 STATIONS", "99"])


def main():
    os.makedirs(OUT, exist_ok=True)
    make_control_files()
    make_area_types()
    make_zdata1b(35, "35A", 36)
    make_zdata1b(40, "40B", 38)
    make_zdata2()
    make_stp60()
    make_zdata3b()
    make_grateb()
    make_aown()
    make_school("35A", 35, 36)
    make_school("40B", 40, 38)
    make_zdata4b("35A", 37, 35)
    make_zdata4b("40B", 39, 40)


if __name__ == "__main__":
    main()
