#!/usr/bin/env python3
"""The paired timer on given figures: the order of its runs, the warm-ups left out, the medians
and the median of the pair-by-pair ratios; and its exit status when a command fails."""
import contextlib
import io
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools'))
import paired_time  # noqa: E402


class Runs(unittest.TestCase):
    def test_warm_ups_first_then_pairs_in_turn_and_warm_ups_left_out(self):
        calls = []
        figures = iter([(100.0, 100.0), (200.0, 200.0)] + [(float(i), float(i) / 2) for i in range(1, 7)])

        def fake(argv):
            calls.append(argv[0])
            return next(figures)

        a_runs, b_runs = paired_time.paired_runs(['a'], ['b'], 3, measure=fake)
        self.assertEqual(calls, ['a', 'b'] * 4)
        self.assertEqual(a_runs, [(1.0, 0.5), (3.0, 1.5), (5.0, 2.5)])
        self.assertEqual(b_runs, [(2.0, 1.0), (4.0, 2.0), (6.0, 3.0)])


class Summary(unittest.TestCase):
    def test_medians_and_median_of_pair_ratios(self):
        # Each case: A's and B's (wall, cpu) figures, then the (A median, B median, A/B median)
        # rows expected for wall and for CPU.
        cases = [
            ('odd count, unsorted',
             [(3.0, 1.0), (1.0, 4.0), (2.0, 9.0)], [(1.0, 2.0), (1.0, 2.0), (1.0, 2.0)],
             [(2.0, 1.0, 2.0), (4.0, 2.0, 2.0)]),
            ('even count: the mean of the middle two',
             [(1.0, 1.0), (2.0, 2.0), (4.0, 3.0), (8.0, 4.0)], [(1.0, 1.0)] * 4,
             [(3.0, 1.0, 3.0), (2.5, 1.0, 2.5)]),
            # The ratios of the pairs are 4, 0.5 and 1 (median 1) while the ratio of the medians is
            # 2 / 2 = 1 for wall; for CPU the pair ratios are 1, 1 and 10 (median 1) against a
            # ratio of medians of 2 / 1 = 2.
            ('pair ratios, not the ratio of the medians',
             [(4.0, 1.0), (1.0, 2.0), (2.0, 10.0)], [(1.0, 1.0), (2.0, 2.0), (2.0, 1.0)],
             [(2.0, 2.0, 1.0), (2.0, 1.0, 1.0)]),
            ('a CPU time of 0 in B: infinite ratio for that pair, 1 where A is 0 too',
             [(1.0, 0.0), (1.0, 3.0), (1.0, 5.0)], [(1.0, 0.0), (1.0, 0.0), (1.0, 1.0)],
             [(1.0, 1.0, 1.0), (3.0, 0.0, 5.0)]),
        ]
        for name, a, b, expected in cases:
            with self.subTest(name):
                rows = paired_time.summarize(a, b)
                for row, want in zip(rows, expected):
                    for got, value in zip(row, want):
                        self.assertAlmostEqual(got, value)

    def test_unequal_or_empty_runs_are_refused(self):
        for a, b in [([(1.0, 1.0)], []), ([], [])]:
            with self.assertRaises(ValueError):
                paired_time.summarize(a, b)

    def test_table_in_milliseconds(self):
        text = paired_time.table([(0.0921, 0.049, 1.877), (0.129, 0.048, 2.6878)])
        self.assertEqual(text.splitlines()[1].split(), ['wall', '92.100', '49.000', '1.877'])
        self.assertEqual(text.splitlines()[2].split(), ['cpu', '129.000', '48.000', '2.688'])


class Commands(unittest.TestCase):
    def test_a_failing_command_stops_the_timing_with_status_1(self):
        for a, b in [(['false'], 'true'), (['true'], 'sh -c "exit 3"')]:
            with self.subTest(a=a, b=b):
                err = io.StringIO()
                with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(err):
                    self.assertEqual(paired_time.main(['-n', '1', '--vs', b, '--'] + a), 1)
                self.assertIn('exit status', err.getvalue())

    def test_both_commands_run_each_time(self):
        # A and B each append a letter to one file: warm-ups and two pairs give ABABAB.
        log = os.path.join(os.environ.get('TMPDIR', '/tmp'), f'paired_time_test_{os.getpid()}')
        try:
            with contextlib.redirect_stdout(io.StringIO()):
                status = paired_time.main(['-n', '2', '--vs', f"sh -c 'printf B >> {log}'", '--',
                                           'sh', '-c', f'printf A >> {log}'])
            self.assertEqual(status, 0)
            with open(log, encoding='ascii') as f:
                self.assertEqual(f.read(), 'ABABAB')
        finally:
            if os.path.exists(log):
                os.remove(log)


if __name__ == '__main__':
    unittest.main()
