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
// A line of a file, for diagnostics and warnings.
struct Where {
  std::string file;
  long line = 0;
  // "FILE:LINE"
  std::string text() const { return file + ":" + std::to_string(line); }
};

class Diagnostic : public std::runtime_error {
 public:
  // `placed`: the text already says where the fault is (a file and line, or a file). A subscript
  // out of range or an overflowing value does not; the reader or zone loop that meets it adds it.
  explicit Diagnostic(const std::string& what, bool placed = true)
      : std::runtime_error(what), placed_(placed), detail_(what) {}
  // A diagnostic about line `line` of `file` ("FILE:LINE: detail"), or about the file as a whole
  // when `line` is 0 ("FILE: detail").
  Diagnostic(const std::string& file, long line, const std::string& detail)
      : std::runtime_error(place_text(file, line, detail)),
        placed_(true),
        file_(file),
        line_(line),
        detail_(detail) {}
  bool placed() const { return placed_; }
  // The file and line it concerns: empty and 0 where it names none of its own.
  const std::string& file() const { return file_; }
  long line() const { return line_; }
  // What was found, without the place.
  const std::string& detail() const { return detail_; }

 private:
  static std::string place_text(const std::string& file, long line, const std::string& detail) {
    std::string text = file;
    if (line > 0) {
      text += ':';
      text += std::to_string(line);
    }
    text += ": ";
    text += detail;
    return text;
  }
  bool placed_;
  std::string file_;
  long line_ = 0;
  std::string detail_;
};

// A diagnostic about the line `where`: "FILE:LINE: what".
[[noreturn]] inline void fail_at(const Where& where, const std::string& what) {
  throw Diagnostic(where.file, where.line, what);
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

// The same for a line of a file: the diagnostic then carries that file and line.
template <typename Body>
void placing_at(const Where& where, Body&& body) {
  try {
    body();
  } catch (const Diagnostic& d) {
    if (d.placed()) throw;
    throw Diagnostic(where.file, where.line, d.what());
  }
}

}  // namespace mirab65
