"""cmake --install puts the package under the prefix where Debian's python3 finds it, pip builds and
installs it from the sources with Debian's setuptools and CMake, and the installed package runs."""
import os
import shutil
import subprocess
import sys

from conftest import EXAMPLE, SOURCE, copy_region


def test_installed_package_imports_and_runs(binary, scratch):
    build = os.path.dirname(binary)
    prefix = os.path.join(scratch, 'prefix')
    subprocess.run(['cmake', '--install', build, '--prefix', prefix], check=True, stdout=subprocess.DEVNULL)
    site = os.path.join(prefix, 'lib', 'python%d.%d' % sys.version_info[:2], 'site-packages')
    assert sorted(n for n in os.listdir(os.path.join(site, 'mirab65')) if not n.startswith('_core')) == [
        '__init__.py', '__init__.pyi', '_inputs.py', '_run.py', 'py.typed']
    region = copy_region(EXAMPLE, os.path.join(scratch, 'region'))
    env = dict(os.environ, PYTHONPATH=site)
    out = subprocess.run([sys.executable, '-c', 'import mirab65, sys; r = mirab65.run(sys.argv[1]); '
                          'print(mirab65.__file__); print(sorted(r.alternatives))', region],
                         env=env, cwd=scratch, capture_output=True, text=True, check=True).stdout.splitlines()
    assert out[0].startswith(site) and out[1] == "['XY_35A', 'XY_40B']"


def test_pip_builds_and_installs_the_package_with_nothing_fetched(scratch):
    # A copy of the project's sources (not its build trees), as a clone has them.
    source = os.path.join(scratch, 'source')
    shutil.copytree(SOURCE, source, ignore=shutil.ignore_patterns('build*', 'out', '.git', '__pycache__', '*.egg-info'))
    target = os.path.join(scratch, 'target')
    env = dict(os.environ, MIRAB65_BUILD_DIR=os.path.join(scratch, 'build'), PIP_NO_INDEX='1')
    subprocess.run([sys.executable, '-m', 'pip', 'install', '--no-build-isolation', '--no-index', '--no-deps',
                    '--target', target, '.'], cwd=source, env=env, check=True, capture_output=True)
    region = copy_region(EXAMPLE, os.path.join(scratch, 'region'))
    out = subprocess.run([sys.executable, '-c', 'import mirab65, sys; r = mirab65.run(sys.argv[1]); '
                          'print(mirab65.__file__); print(r.exit_status)', region],
                         env=dict(os.environ, PYTHONPATH=target), cwd=scratch, capture_output=True, text=True,
                         check=True).stdout.splitlines()
    assert out[0].startswith(target) and out[1] == '0'
