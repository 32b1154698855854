#!/usr/bin/python3
"""python_bench.py [-n RUNS] PROGRAM REGION SCRATCH: the Python package against the program.

Two timings in pairs, taken A B A B ... RUNS times (default 15) after one warm-up of each, as
tools/paired_time.py takes them (its medians of A, of B and of the pair-by-pair ratios A/B):

- mirab65.run on a copy of REGION, its DataFrames built, in this process, against the command-line
  run `PROGRAM RUN.CTL` on another copy. The package's wall time is taken around the call, its CPU
  time from this process's resource usage (every thread); the program's from the finished child.
- mirab65.read_inputs with every table read, and Inputs.write into a fresh directory, against a
  copy of the same input files (shutil.copyfile) into a fresh directory.

Run with the package importable (PYTHONPATH=build/python), by tools/bench.sh."""
import argparse
import os
import resource
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import paired_time  # noqa: E402

import mirab65  # noqa: E402


def in_process(work):
    """(wall seconds, CPU seconds) of work() in this process, every thread's CPU time counted."""
    before = resource.getrusage(resource.RUSAGE_SELF)
    start = time.perf_counter()
    work()
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_SELF)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def timed(a, b, runs):
    measure = lambda which: which()  # noqa: E731
    return paired_time.summarize(*paired_time.paired_runs(a, b, runs, measure=measure))


def main(args):
    parser = argparse.ArgumentParser(prog='python_bench.py')
    parser.add_argument('-n', type=int, default=15, metavar='RUNS')
    parser.add_argument('program')
    parser.add_argument('region')
    parser.add_argument('scratch')
    o = parser.parse_args(args)
    package_dir, program_dir = os.path.join(o.scratch, 'package-run'), os.path.join(o.scratch, 'program-run')
    for d in (package_dir, program_dir):
        shutil.rmtree(d, ignore_errors=True)
        shutil.copytree(o.region, d)
    command = [os.path.abspath(o.program), '-C', program_dir, 'RUN.CTL']

    def package_run():
        run = mirab65.run(package_dir)
        assert run.exit_status == 0 and run.alternatives
    print('mirab65.run (DataFrames built) against the command-line run, %d pairs:' % o.n)
    print(paired_time.table(timed(lambda: in_process(package_run), lambda: paired_time.measure(command), o.n)))

    names = sorted(os.listdir(o.region))
    inputs_out, copy_out = os.path.join(o.scratch, 'inputs-written'), os.path.join(o.scratch, 'inputs-copied')

    def read_and_write():
        shutil.rmtree(inputs_out, ignore_errors=True)
        inputs = mirab65.read_inputs(o.region)
        for name in inputs.tables:
            inputs.tables[name]
        inputs.write(inputs_out)

    def copy():
        shutil.rmtree(copy_out, ignore_errors=True)
        os.makedirs(copy_out)
        for name in names:
            shutil.copyfile(os.path.join(o.region, name), os.path.join(copy_out, name))
    print()
    print('read_inputs (every table read) + write against a copy of the files, %d pairs:' % o.n)
    print(paired_time.table(timed(lambda: in_process(read_and_write), lambda: in_process(copy), o.n)))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
