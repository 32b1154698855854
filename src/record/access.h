// The record reader's and writer's access to a layout's compiled form and a record's storage.
// Private to the record module.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "record/layout.h"
#include "record/read.h"
#include "record/write.h"

namespace mirab65 {

struct RecordAccess {
  // Reads the fields of `layout` from lines[0..count).
  static void parse(const Layout& layout, const std::string_view* lines, size_t count, Record& out, const Where& where);
  // Formats one write operation (see format_values).
  static void format(const Layout& layout, std::span<const Value> values, std::string& buf, std::vector<size_t>& ends);
};

}  // namespace mirab65
