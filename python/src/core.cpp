// The module mirab65._core.
#include "core.h"

#include "platform/platform.h"
#include "run/version.h"

PYBIND11_MODULE(_core, m) {
  // The body executes when Python first imports the module, so this call comes before any run,
  // check or parse made through it.
  mirab65::platform::keep_freed_memory();
  m.doc() = "The compiled part of mirab65: the program's run, checker, record reader and writer.";
  mirab65::python::add_run(m);
  mirab65::python::add_records(m);
  m.def("version", [] { return mirab65::version_line(); }, "The program's version line, as mirab65 --version starts.");
}
