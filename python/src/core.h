// The compiled part of the Python package: a thin shell on the model library. The run is the
// program's own run (run_command_line, with an observer that copies the results out of the
// tables); records are read and fields written by the program's own record reader and writer.
#pragma once

#include <pybind11/pybind11.h>

namespace mirab65::python {

// run(), check(): the run in-process and the input checker alone.
void add_run(pybind11::module_& m);
// layout(), parse(), format_field(): the input layouts and the record reader and writer.
void add_records(pybind11::module_& m);

}  // namespace mirab65::python
