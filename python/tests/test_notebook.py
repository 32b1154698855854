"""The example notebook examples/scenario.ipynb executed from start to end by Debian's nbconvert."""
import os
import subprocess
import sys

import pytest

from conftest import SOURCE


def test_the_scenario_notebook_runs(scratch):
    pytest.importorskip('nbconvert')
    pytest.importorskip('matplotlib')
    nbformat = pytest.importorskip('nbformat')
    env = dict(os.environ, MIRAB65_WORK=os.path.join(scratch, 'work'),
               PYDEVD_DISABLE_FILE_VALIDATION='1')
    subprocess.run([sys.executable, '-m', 'nbconvert', '--to', 'notebook', '--execute', 'scenario.ipynb',
                    '--output-dir', str(scratch)], cwd=os.path.join(SOURCE, 'examples'), env=env, check=True,
                   capture_output=True)
    notebook = nbformat.read(os.path.join(scratch, 'scenario.ipynb'), as_version=4)
    outputs = [o for cell in notebook.cells if cell.cell_type == 'code' for o in cell.outputs]
    assert not [o for o in outputs if o.output_type == 'error']
    assert sum('image/png' in o.get('data', {}) for o in outputs) == 2
    text = '\n'.join(o.get('text', '') + o.get('data', {}).get('text/plain', '') for o in outputs)
    assert "['XY_35A', 'XY_40B']" in text and 'scenario_productions' in text
    # The scenario's files were written and run in the work directory, not in the source tree.
    assert os.path.exists(os.path.join(scratch, 'work', 'scenario', 'PRODS.XY'))
