#!/usr/bin/env python3
"""paired_time.py [-n RUNS] --vs 'CMD B' -- CMD A...: times command A against command B.

Runs each command once to warm up (its figures are dropped), then A and B in turn, A B A B ...,
RUNS times each (default 15), so that a change in the machine's load falls on both alike. Each
run's wall time is taken around the child from its start to its end, and its CPU time is the user
plus system time of the finished child and of every process it waited for (the resource usage
that wait4 returns). Prints a table of the medians of A and of B and the median of the pair-by-pair
ratios A/B, for wall and for CPU time:

             A ms       B ms    A/B
    wall   92.100     49.000  1.877
    cpu   129.000     48.000  2.688

CMD A is the arguments after --; CMD B is one string split as a shell would split it (shlex), but
not run by a shell: put `sh -c '...'` in it for redirections. The commands' standard output is
discarded, their error stream kept. A command that exits with a status other than 0 stops the
timing with exit status 1."""
import argparse
import os
import shlex
import statistics
import sys
import time


class CommandFailed(Exception):
    pass


def measure(argv):
    """Runs argv once; returns (wall seconds, CPU seconds) of the finished child."""
    with open(os.devnull, 'wb') as devnull:
        start = time.perf_counter()
        pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, devnull.fileno(), 1)])
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        raise CommandFailed(f'{shlex.join(argv)}: exit status {code}')
    return wall, usage.ru_utime + usage.ru_stime


def paired_runs(a, b, runs, measure=measure):
    """One warm-up run of A and of B, then RUNS pairs taken A B A B ...; returns the lists of A's and
    B's (wall, CPU) figures in pair order, without the warm-ups."""
    measure(a)
    measure(b)
    a_runs, b_runs = [], []
    for _ in range(runs):
        a_runs.append(measure(a))
        b_runs.append(measure(b))
    return a_runs, b_runs


def ratio(a, b):
    """a / b, infinite where b is 0 (a CPU time below the clock's step) and a is not."""
    if b == 0:
        return 1.0 if a == 0 else float('inf')
    return a / b


def summarize(a_runs, b_runs):
    """For wall (index 0) and CPU (index 1): (median of A, median of B, median of the ratios A/B of
    each pair). The median of the ratios, not the ratio of the medians: each ratio compares two runs
    taken side by side, under the same load."""
    if len(a_runs) != len(b_runs) or not a_runs:
        raise ValueError('A and B need the same number of runs, at least one')
    rows = []
    for k in (0, 1):
        a = [run[k] for run in a_runs]
        b = [run[k] for run in b_runs]
        rows.append((statistics.median(a), statistics.median(b),
                     statistics.median(ratio(x, y) for x, y in zip(a, b))))
    return rows


def table(rows):
    lines = [f'{"":6}{"A ms":>11}{"B ms":>11}{"A/B":>7}']
    for name, (a, b, r) in zip(('wall', 'cpu'), rows):
        lines.append(f'{name:6}{a * 1000:11.3f}{b * 1000:11.3f}{r:7.3f}')
    return '\n'.join(lines)


def main(args):
    parser = argparse.ArgumentParser(prog='paired_time.py', description='Times command A against command B in pairs.')
    parser.add_argument('-n', type=int, default=15, metavar='RUNS', help='pairs to take (default 15)')
    parser.add_argument('--vs', required=True, metavar='CMD', help='command B, one string')
    parser.add_argument('command', nargs=argparse.REMAINDER, help='-- command A and its arguments')
    options = parser.parse_args(args)
    a = options.command[1:] if options.command[:1] == ['--'] else options.command
    b = shlex.split(options.vs)
    if not a or not b or options.n < 1:
        parser.error('needs command A after --, a command B and at least one run')
    print('A:', shlex.join(a))
    print('B:', shlex.join(b))
    print(f'{options.n} pairs, after one warm-up run of each')
    try:
        rows = summarize(*paired_runs(a, b, options.n))
    except (CommandFailed, OSError) as e:
        print(f'paired_time.py: {e}', file=sys.stderr)
        return 1
    print(table(rows))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
