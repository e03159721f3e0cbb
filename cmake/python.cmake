# The interpreter the modules are built and tested against: the first found,
# or the one named by Python_EXECUTABLE (tools/setup.sh names Debian's own,
# into which NumPy, SciPy and pytest are installed).
find_package(Python 3.11 REQUIRED COMPONENTS Interpreter Development.Module)
set(PYBIND11_FINDPYTHON ON)
find_package(pybind11 2.10 REQUIRED CONFIG)
