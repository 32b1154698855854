#!/usr/bin/env python3
"""The layer check on small trees: a loop between two modules of one layer, sources included, is a
fault; so is an include running up a layer or naming no module; a clean tree passes."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools'))
import check_layers  # noqa: E402

LAYERS = {'low': (0, 'low'), 'a': (1, 'steps'), 'b': (1, 'steps'), 'top': (2, 'top')}


def tree(files):
    root = tempfile.mkdtemp()
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w', encoding='utf-8') as f:
            f.write(text)
    return root


class LayerCheck(unittest.TestCase):
    def faults(self, files):
        return check_layers.check(tree(files), LAYERS, {})

    def test_clean_tree_passes(self):
        self.assertEqual(self.faults({
            'src/low/low.h': '',
            'src/a/a.h': '#include "low/low.h"\n',
            'src/b/b.cpp': '#include "a/a.h"\n',
            'src/top/top.cpp': '#include "b/b.h"\n#include "a/a.h"\n',
            'src/b/b.h': '',
        }), [])

    def test_loop_through_a_source_is_found(self):
        faults = self.faults({
            'src/a/a.h': '#include "b/b.h"\n',
            'src/b/b.h': '',
            'src/b/b.cpp': '#include "b/b.h"\n#include "a/a.h"\n',
        })
        self.assertEqual(len(faults), 1, faults)
        self.assertIn('loop between modules a, b', faults[0])
        self.assertIn('src/b/b.cpp:2', faults[0])

    def test_loop_of_three_modules_is_one_fault(self):
        layers = dict(LAYERS, c=(1, 'steps'))
        faults = check_layers.check(tree({
            'src/a/a.cpp': '#include "b/b.h"\n',
            'src/b/b.h': '#include "c/c.h"\n',
            'src/c/c.h': '', 'src/c/c.cpp': '#include "a/a.h"\n',
            'src/a/a.h': '',
        }), layers, {})
        self.assertEqual(len(faults), 1, faults)
        self.assertIn('a, b, c', faults[0])

    def test_include_of_a_higher_layer_is_found(self):
        faults = self.faults({'src/top/top.h': '', 'src/low/low.cpp': '#include "top/top.h"\n'})
        self.assertEqual(len(faults), 1, faults)
        self.assertIn('src/low/low.cpp:1', faults[0])
        self.assertIn('higher layer', faults[0])

    def test_include_without_its_module_or_outside_src_is_found(self):
        faults = self.faults({'src/a/a.h': '', 'src/a/a.cpp': '#include "a.h"\n', 'src/b/b.cpp': '#include "x/y.h"\n'})
        self.assertEqual(len(faults), 2, faults)

    def test_file_of_an_unknown_folder_is_found(self):
        faults = self.faults({'src/misc/m.cpp': ''})
        self.assertEqual(len(faults), 1, faults)
        self.assertIn('belongs to no module layer', faults[0])


if __name__ == '__main__':
    unittest.main()
