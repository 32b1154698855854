#!/usr/bin/env python3
"""check_layers.py [ROOT]: checks that the program's includes follow its layers.

Every header of include/ and every source of src/ belongs to a layer (LAYERS below, lowest
first; docs/architecture.md draws the same picture). A file may include the headers of its own
layer and of the layers below it, never one above, and no two headers may include each other,
directly or through others. Prints every fault and exits 1 when there is one."""
import os
import re
import sys

# Layer of a file by the start of its path, the longest match taking precedence.
LAYERS = [
    ('include/platform.h', 0, 'platform'),
    ('include/errors.h', 0, 'errors'),
    ('src/platform/', 0, 'platform'),
    ('include/record/', 1, 'record layer'),
    ('src/record/', 1, 'record layer'),
    ('include/table.h', 2, 'checked tables'),
    ('include/alternative.h', 3, 'model steps'),
    ('include/input.h', 3, 'model steps'),
    ('include/stratify.h', 3, 'model steps'),
    ('include/tripgen.h', 3, 'model steps'),
    ('include/balance.h', 3, 'model steps'),
    ('include/reports.h', 3, 'model steps'),
    ('include/state.h', 4, 'state'),
    ('src/input/', 4, 'model steps'),
    ('src/stratify/', 4, 'model steps'),
    ('src/tripgen/', 4, 'model steps'),
    ('src/balance/', 4, 'model steps'),
    ('src/reports/', 4, 'model steps'),
    ('src/run/inout65.cpp', 4, 'model steps'),
    ('src/run/run_control.cpp', 4, 'model steps'),
    ('include/omx.h', 5, 'beside the run'),
    ('include/omx_parts.h', 5, 'beside the run'),
    ('include/sparse_zlib.h', 5, 'beside the run'),
    ('include/chart.h', 5, 'beside the run'),
    ('include/chart_parts.h', 5, 'beside the run'),
    ('include/cli.h', 5, 'beside the run'),
    ('include/check.h', 5, 'beside the run'),
    ('include/check/', 5, 'beside the run'),
    ('include/results.h', 5, 'beside the run'),
    ('include/export.h', 5, 'beside the run'),
    ('include/summary.h', 5, 'beside the run'),
    ('include/summary_parts.h', 5, 'beside the run'),
    ('src/cli/', 5, 'beside the run'),
    ('src/check/', 5, 'beside the run'),
    ('src/export/', 5, 'beside the run'),
    ('src/summary/', 5, 'beside the run'),
    ('include/driver.h', 6, 'driver'),
    ('src/run/driver.cpp', 6, 'driver'),
    ('src/run/command_line.cpp', 6, 'driver'),
    ('src/run/main.cpp', 7, 'main'),
]

# Headers the build writes (cmake/version.cmake).
GENERATED = {'version_info.h'}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    best = None
    for prefix, layer, name in LAYERS:
        if path.startswith(prefix) and (best is None or len(prefix) > len(best[0])):
            best = (prefix, layer, name)
    return best


def includes(root, path):
    out = []
    with open(os.path.join(root, path), encoding='utf-8') as f:
        for n, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                out.append((n, m.group(1)))
    return out


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
    files = []
    for top in ('include', 'src'):
        for d, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if name.endswith(('.h', '.cpp')):
                    files.append(os.path.relpath(os.path.join(d, name), root))
    faults = []
    graph = {}
    for path in sorted(files):
        own = layer_of(path)
        if own is None:
            faults.append('%s: belongs to no layer (add it to tools/check_layers.py)' % path)
            continue
        for n, inc in includes(root, path):
            target = 'include/' + inc
            if inc in GENERATED:
                continue
            if not os.path.exists(os.path.join(root, target)):
                faults.append('%s:%d: "%s" is not a header of include/' % (path, n, inc))
                continue
            other = layer_of(target)
            if other is None:
                continue  # reported for the header itself
            if other[1] > own[1]:
                faults.append('%s:%d: the %s include "%s" of the %s, a higher layer' % (path, n, own[2], inc, other[2]))
            if path.startswith('include/'):
                graph.setdefault(path, []).append(target)
    # Include loops among the headers.
    state = {}

    def visit(h, trail):
        state[h] = 1
        for nxt in graph.get(h, []):
            if state.get(nxt) == 1:
                loop = trail[trail.index(nxt):] + [nxt] if nxt in trail else [h, nxt]
                faults.append('include loop: ' + ' -> '.join(loop))
            elif nxt not in state:
                visit(nxt, trail + [nxt])
        state[h] = 2

    for h in sorted(graph):
        if h not in state:
            visit(h, [h])
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
