"""What the package's tests share: the program built beside the package, fresh copies of regions
in a scratch directory, and the command-line run that the package's run is held against."""
import os
import shutil
import subprocess
import sys

import pytest

SOURCE = os.environ.get('MIRAB65_SOURCE_DIR', os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
EXAMPLE = os.path.join(SOURCE, 'examples', 'region')


def pytest_addoption(parser):
    parser.addoption('--mirab65-binary', help='the mirab65 program built from the same tree')
    parser.addoption('--mirab65-scratch', help='where the tests make their regions')


@pytest.fixture(scope='session')
def binary(request):
    path = request.config.getoption('--mirab65-binary')
    if not path:
        pytest.skip('no --mirab65-binary given')
    return path


@pytest.fixture(scope='session')
def mkregion(binary):
    path = os.path.join(os.path.dirname(binary), 'mkregion')
    if not os.path.exists(path):
        pytest.skip('mkregion is not built beside the program')
    return path


@pytest.fixture
def scratch(request, tmp_path):
    root = request.config.getoption('--mirab65-scratch')
    if not root:
        return tmp_path
    path = os.path.join(root, request.node.name.replace('/', '_').replace('[', '_').replace(']', ''))
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def copy_region(source, target):
    shutil.copytree(source, target)
    return str(target)


def make_region(mkregion, target, zones=40, stations=3, refzones=20, seed=1, *options):
    subprocess.run([mkregion, '--zones', str(zones), '--stations', str(stations), '--refzones', str(refzones),
                    '--seed', str(seed), *options, str(target)], check=True, stdout=subprocess.DEVNULL)
    return str(target)


def run_program(binary, directory, *args):
    """The command-line run: (exit status, standard output, standard error) as bytes."""
    p = subprocess.run([binary, '-C', str(directory), *args], capture_output=True)
    return p.returncode, p.stdout, p.stderr


def title_mask(lines):
    """The lines of a report's title page that hold the clock and the build."""
    for i, line in enumerate(lines):
        if line.startswith(b'\f'):
            return set(range(i + 6, i + 15)) | {i + 18}
    return set()


def files_of(directory):
    out = {}
    for dirpath, _, names in os.walk(directory):
        for name in names:
            path = os.path.join(dirpath, name)
            out[os.path.relpath(path, directory)] = open(path, 'rb').read()
    return out


def assert_same_files(a, b, ignore=()):
    """Every file of directory a equals that of b, byte for byte, but for the report's clock lines
    and the files named in `ignore` (paths or their base names)."""
    fa, fb = files_of(a), files_of(b)
    skip = lambda n: n in ignore or os.path.basename(n) in ignore
    assert sorted(n for n in fa if not skip(n)) == sorted(n for n in fb if not skip(n))
    for name, data in fa.items():
        if skip(name):
            continue
        other = fb[name]
        if os.path.basename(name).startswith('GEN') and name.endswith('.OUT'):
            la, lb = data.split(b'\n'), other.split(b'\n')
            mask = title_mask(la)
            assert len(la) == len(lb), name
            assert [x for i, x in enumerate(la) if i not in mask] == [x for i, x in enumerate(lb) if i not in mask], name
        else:
            assert data == other, name
