"""The Python package mirab65, built with the project's CMake build: the extension mirab65._core on
the model library, and the package's Python files from python/mirab65. Linux only.

    python3 -m pip install --no-build-isolation .

CMake, Ninja, a C++20 compiler, python3-dev, pybind11-dev, numpy and pandas come from Debian
(tools/install-deps.sh program). MIRAB65_BUILD_DIR names the build directory (default
build/python-package under the project root).
"""
import os
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.abspath(__file__))


def version():
    with open(os.path.join(ROOT, 'CMakeLists.txt'), encoding='utf-8') as f:
        return re.search(r'project\(mirab65 VERSION ([0-9.]+)', f.read()).group(1)


class CMakeBuild(build_ext):
    """Configures and builds the package with CMake, then takes the extension from its build tree."""

    def build_extension(self, ext):
        build = os.environ.get('MIRAB65_BUILD_DIR', os.path.join(ROOT, 'build', 'python-package'))
        subprocess.run(['cmake', '-S', ROOT, '-B', build, '-G', 'Ninja', '-DCMAKE_BUILD_TYPE=Release',
                        '-DMIRAB65_TESTS=OFF', '-DMIRAB65_PYTHON=ON', '-DPython3_EXECUTABLE=' + sys.executable],
                       check=True)
        jobs = os.environ.get('JOBS', '2')
        subprocess.run(['cmake', '--build', build, '--target', 'mirab65_python', '-j', jobs], check=True)
        built = os.path.join(build, 'python', 'mirab65', os.path.basename(self.get_ext_filename(ext.name)))
        if not os.path.exists(built):
            sys.exit('mirab65: the build made no Python extension (are python3-dev and pybind11-dev installed?)')
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(built, target)


setup(
    name='mirab65',
    version=version(),
    description='Regional life-style trip generation: inputs and results as DataFrames, a run in one call',
    packages=['mirab65'],
    package_dir={'': 'python'},
    package_data={'mirab65': ['*.pyi', 'py.typed']},
    ext_modules=[Extension('mirab65._core', sources=[])],
    cmdclass={'build_ext': CMakeBuild},
    python_requires='>=3.9',
    install_requires=[],
    zip_safe=False,
)
