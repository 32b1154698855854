// The text of the diagnostic an operation ends with.
#pragma once

#include <functional>
#include <string>

#include "base/errors.h"

namespace mirab65::testing {

// The text of the diagnostic that `f` ends with, or "" when it ends normally.
inline std::string diagnostic_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const Diagnostic& d) {
    return d.what();
  }
  return "";
}

}  // namespace mirab65::testing
