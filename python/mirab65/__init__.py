"""mirab65 for Python: a region's inputs as tables, written back exactly; the run in one call; its
results and findings as pandas DataFrames. Linux only.

The package is a thin shell on the program's own model library: the run is the program's run (the
same files, console and exit status as the command line), inputs are read and fields written by
the program's record reader and writer with the program's layouts.

    import mirab65
    inputs = mirab65.read_inputs("region")
    inputs.tables["ZDATA1B.35A"].loc[lambda t: t.zone == 12, "hh0c"] += 40
    inputs.write("scenario")
    run = mirab65.run("scenario")
    run.alternatives["XY_35A"].trip_ends
"""
from ._core import version as _version
from ._inputs import Inputs, read_inputs
from ._run import Alternative, Run, RunStopped, check, read_export, run

__version__ = _version().split()[1] if len(_version().split()) > 1 else _version()
__all__ = ['Alternative', 'Inputs', 'Run', 'RunStopped', 'check', 'read_export', 'read_inputs', 'run']
