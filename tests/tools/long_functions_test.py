#!/usr/bin/env python3
"""The long-function scan on small sources: where each function starts and ends, whatever braces
its comments, literals, initializers and lambdas hold, and which functions of a tree it lists."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools'))
import long_functions  # noqa: E402


class Functions(unittest.TestCase):
    def test_each_function_from_its_name_to_its_closing_brace(self):
        cases = [
            ('plain', 'int f(int a) {\n  return a;\n}\n', [('f', 1, 3)]),
            ('braces in comments and literals',
             'void f() {\n  // }\n  /* { */\n  const char* s = "}{";\n  char c = \'}\';\n'
             '  auto r = R"x(})x";\n  int n = 1\'000;\n}\nvoid g() {}\n',
             [('f', 1, 8), ('g', 9, 9)]),
            ('template line, parameters over several lines, qualifiers',
             'template <typename T>\nconst T& Box<T>::get(\n    int a) const noexcept {\n  return v;\n}\n',
             [('get', 1, 5)]),
            ('constructor with a brace initializer list',
             'struct S {\n public:\n  S(int a)\n      : a_{a}, b_(a) {\n    run();\n  }\n'
             ' private:\n  int a_{0};\n  int b_;\n};\n',
             [('S', 3, 6)]),
            ('lambdas and local classes count with their function',
             'void f() {\n  auto g = [] {\n    return 1;\n  };\n  struct L {\n    int h() { return 2; }\n  };\n}\n',
             [('f', 1, 8)]),
            ('initializers and declarations at namespace level are no function',
             'namespace n {\nconst int x[] = {1, 2};\nstatic const auto y = [] { return 3; }();\n'
             'enum class E { A, B };\nint decl(int);\nauto t() -> int {\n  return 1;\n}\n}  // namespace n\n',
             [('t', 6, 8)]),
            ('preprocessor lines',
             '#define OPEN {\nvoid f() {\n#if X\n  g();\n#endif\n}\n', [('f', 2, 6)]),
        ]
        for label, text, expected in cases:
            with self.subTest(label):
                self.assertEqual(long_functions.functions(text), expected)

    def test_tree_lists_functions_over_the_limit_only(self):
        root = tempfile.mkdtemp()
        os.makedirs(os.path.join(root, 'src', 'a'))
        body = lambda n: '{\n' + '  x();\n' * (n - 2) + '}\n'  # noqa: E731
        with open(os.path.join(root, 'src', 'a', 'a.cpp'), 'w', encoding='utf-8') as f:
            f.write('void at_limit() ' + body(5) + 'void over() ' + body(6))
        with open(os.path.join(root, 'src', 'a', 'a.h'), 'w', encoding='utf-8') as f:
            f.write('inline void longer() ' + body(7))
        with open(os.path.join(root, 'src', 'a', 'notes.txt'), 'w', encoding='utf-8') as f:
            f.write('void text() ' + body(9))
        self.assertEqual(long_functions.long_functions(root, 5),
                         [(7, 'src/a/a.h', 1, 'longer'), (6, 'src/a/a.cpp', 6, 'over')])


if __name__ == '__main__':
    unittest.main()
