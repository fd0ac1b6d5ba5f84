"""Builds the Python module tracksnip with setuptools, for pip install . from a checkout: the
module's source and the library's (every folder of src/ but the command line's), compiled in
parallel (TRACKSNIP_BUILD_JOBS jobs, by default one a core) into build-pip/."""
import re
from glob import glob

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

with open("CMakeLists.txt") as cmake:
    VERSION = re.search(r"project\(tracksnip VERSION ([0-9.]+)", cmake.read()).group(1)
LIBRARY = sorted(f for f in glob("src/*/*.cpp") if not f.startswith("src/cli/"))

ParallelCompile("TRACKSNIP_BUILD_JOBS").install()
setup(
    version=VERSION,
    packages=[],  # the module alone, no package folders
    ext_modules=[Pybind11Extension("tracksnip", ["python/tracksnip_module.cpp"] + LIBRARY, cxx_std=20,
                                   include_dirs=["include", "src"],
                                   define_macros=[("TRACKSNIP_VERSION", '"%s"' % VERSION)])],
    cmdclass={"build_ext": build_ext},
    options={"build": {"build_base": "build-pip"}},
)
