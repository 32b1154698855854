#!/usr/bin/env python3
"""check_layers.py [ROOT]: checks that the program's includes follow its layers.

The program is one folder per module under src/, each header beside its source, and an include
names the module's folder ("record/read.h"). Every module belongs to a layer (LAYERS below, lowest
first; docs/architecture.md draws the same picture). A file, header or source, may include the
headers of its own layer and of the layers below it, never one above; and no two modules may
include each other, directly or through others, even within one layer. Prints every fault and
exits 1 when there is one."""
import os
import re
import sys

# Layer of each module folder of src/, lowest first.
LAYERS = {
    'platform': (0, 'platform'),
    'base': (0, 'base'),
    'record': (1, 'record layer'),
    'model': (2, 'model tables'),
    'control': (3, 'model steps'),
    'input': (3, 'model steps'),
    'stratify': (3, 'model steps'),
    'tripgen': (3, 'model steps'),
    'balance': (3, 'model steps'),
    'reports': (3, 'model steps'),
    'results': (3, 'what the steps leave'),
    'omx': (4, 'beside the run'),
    'chart': (4, 'beside the run'),
    'cli': (4, 'beside the run'),
    'check': (4, 'beside the run'),
    'export': (4, 'beside the run'),
    'gis': (4, 'beside the run'),
    'summary': (4, 'beside the run'),
    'run': (5, 'driver'),
}
# Files whose layer differs from their folder's.
FILE_LAYERS = {
    'src/run/main.cpp': (6, 'main'),
}

# Headers the build writes (cmake/version.cmake).
GENERATED = {'version_info.h'}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def module_of(path):
    parts = path.split('/')
    return parts[1] if len(parts) > 2 and parts[0] == 'src' else None


def layer_of(path, layers, file_layers):
    if path in file_layers:
        return file_layers[path]
    return layers.get(module_of(path))


def includes(root, path):
    out = []
    with open(os.path.join(root, path), encoding='utf-8') as f:
        for n, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                out.append((n, m.group(1)))
    return out


def loops(graph):
    """The loops of a directed graph of module names: its strongly connected components of more
    than one module, each as a list of modules in a path order."""
    index, low, stack, on, found = {}, {}, [], set(), []

    def strong(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                strong(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                found.append(sorted(comp))

    for v in sorted(graph):
        if v not in index:
            strong(v)
    return found


def check(root, layers=LAYERS, file_layers=FILE_LAYERS):
    files = []
    top = os.path.join(root, 'src')
    for d, _, names in os.walk(top):
        for name in names:
            if name.endswith(('.h', '.cpp')):
                files.append(os.path.relpath(os.path.join(d, name), root).replace(os.sep, '/'))
    faults = []
    graph = {}
    where = {}
    for path in sorted(files):
        own = layer_of(path, layers, file_layers)
        if own is None:
            faults.append('%s: belongs to no module layer (add its folder to tools/check_layers.py)' % path)
            continue
        for n, inc in includes(root, path):
            if inc in GENERATED:
                continue
            target = 'src/' + inc
            if '/' not in inc or not os.path.exists(os.path.join(root, target)):
                faults.append('%s:%d: "%s" is not a header of a module of src/ named with its folder' % (path, n, inc))
                continue
            other = layer_of(target, layers, file_layers)
            if other is None:
                continue  # reported for the header itself
            if other[0] > own[0]:
                faults.append('%s:%d: the %s include "%s" of the %s, a higher layer' % (path, n, own[1], inc, other[1]))
            a, b = module_of(path), module_of(target)
            if a != b:
                graph.setdefault(a, set()).add(b)
                where.setdefault((a, b), '%s:%d' % (path, n))
    for comp in loops(graph):
        members = set(comp)
        edges = ['%s -> %s (%s)' % (a, b, where[(a, b)]) for (a, b) in sorted(where) if a in members and b in members]
        faults.append('loop between modules %s: %s' % (', '.join(comp), '; '.join(edges)))
    return faults


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
    faults = check(root)
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
