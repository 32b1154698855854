// The two ways a run ends early: a fatal stop, whose message lines are already on the console,
// and a run-time diagnostic for standard error; and the one way a place in a file is written.
#pragma once

#include <stdexcept>
#include <string>

namespace mirab65 {

// A fatal stop: the message lines have already been written to the console; the run ends.
struct FatalStop {};

// A run-time diagnostic (missing file, conversion error, read past the end, subscript out of
// range): the run ends and the text goes to standard error.
class Diagnostic : public std::runtime_error {
 public:
  // `placed`: the text already says where the fault is (a file and line, or a file). A subscript
  // out of range or an overflowing value does not; the reader or zone loop that meets it adds it.
  explicit Diagnostic(const std::string& what, bool placed = true) : std::runtime_error(what), placed_(placed) {}
  bool placed() const { return placed_; }

 private:
  bool placed_;
};

// A line of a file, for diagnostics and warnings.
struct Where {
  std::string file;
  long line = 0;
  // "FILE:LINE"
  std::string text() const { return file + ":" + std::to_string(line); }
};

// A diagnostic about the line `where`: "FILE:LINE: what".
[[noreturn]] inline void fail_at(const Where& where, const std::string& what) {
  throw Diagnostic(where.text() + ": " + what);
}

// Runs `body`; a diagnostic raised in it that does not say where yet is said to concern the
// place that `place()` names (made only then, so the common path costs nothing).
template <typename Body, typename Place>
void placing(Place&& place, Body&& body) {
  try {
    body();
  } catch (const Diagnostic& d) {
    if (d.placed()) throw;
    throw Diagnostic(place() + ": " + d.what());
  }
}

}  // namespace mirab65
