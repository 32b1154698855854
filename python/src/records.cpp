// The input layouts, read and written by the program's own record reader and writer: the columns
// of each field, the fields of many lines at once as arrays, and one field's text for a new value.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "balance/balance.h"
#include "control/control.h"
#include "core.h"
#include "input/input.h"
#include "record/layout.h"
#include "record/read.h"
#include "record/write.h"
#include "stratify/stratify.h"
#include "tripgen/tripgen.h"

namespace py = pybind11;

namespace mirab65::python {

namespace {

// The layouts of the input files, by the names the package gives them.
const Layout& layout_named(const std::string& name) {
  static const std::map<std::string, const Layout*> known = {
      {"area_type", &layouts::area_type},
      {"household", &layouts::household},
      {"employment", &layouts::employment},
      {"generator", &layouts::generator},
      {"airport", &layouts::airport},
      {"station_trips", &layouts::station_trips},
      {"station_deck", &layouts::station_deck},
      {"reference_right", &layouts::reference_right},
      {"reference_left", &layouts::reference_left},
      {"reference_counts", &layouts::reference_counts},
      {"rate_production", &layouts::rate_production},
      {"rate_attraction", &layouts::rate_attraction},
      {"rate_averages", &layouts::rate_averages},
      {"rate_curve", &layouts::rate_curve},
      {"auto_ownership", &layouts::auto_ownership},
      {"school_pass", &layouts::school_pass},
      {"school_district", &layouts::school_district},
      {"scenario", &layouts::scenario},
      {"balattr", &layouts::balattr},
      {"filein_code", &layouts::filein_code},
      {"run_control_1", &layouts::run_control[0]},
      {"run_control_2", &layouts::run_control[1]},
      {"run_control_3", &layouts::run_control[2]},
      {"run_control_4", &layouts::run_control[3]},
      {"run_control_5", &layouts::run_control[4]},
      {"run_control_6", &layouts::run_control[5]},
      {"run_control_7", &layouts::run_control[6]},
  };
  const auto found = known.find(name);
  if (found == known.end()) throw py::key_error("no input layout named " + name);
  return *found->second;
}

const char* kind_name(Layout::Kind k) {
  switch (k) {
    case Layout::Kind::Int: return "I";
    case Layout::Kind::Real: return "F";
    default: return "A";
  }
}

// The value fields of a layout: kind ("I", "F", "A"), width, decimals, line (0 for the first)
// and 0-based column, as the reader places them.
std::vector<py::tuple> layout_fields(const std::string& name) {
  const Layout& layout = layout_named(name);
  std::vector<py::tuple> out;
  int line = 0, column = 0;
  for (const Layout::Item& item : layout.items()) {
    switch (item.kind) {
      case Layout::Kind::Slash: ++line; column = 0; break;
      case Layout::Kind::Skip: column += item.width; break;
      case Layout::Kind::Literal: column += static_cast<int>(item.literal.size()); break;
      default:
        out.push_back(py::make_tuple(kind_name(item.kind), item.width, item.decimals, line, column));
        column += item.width;
    }
  }
  return out;
}

// Consecutive number fields of one kind and width, for the record reader's quick conversions.
struct FieldRun {
  Layout::Kind kind;
  size_t first;  // 0-based column
  int width, decimals, count;
  size_t slot;  // the first field's place among the fields of its kind
};

// The layout's number fields as runs; empty where the layout has a text field or more than one
// line, which only the full reading takes.
std::vector<FieldRun> field_runs(const Layout& layout) {
  std::vector<FieldRun> runs;
  size_t column = 0, ints = 0, reals = 0;
  bool adjacent = false;
  for (const Layout::Item& item : layout.items()) {
    switch (item.kind) {
      case Layout::Kind::Text:
      case Layout::Kind::Slash: return {};
      case Layout::Kind::Skip: column += static_cast<size_t>(item.width); adjacent = false; break;
      case Layout::Kind::Literal: column += item.literal.size(); adjacent = false; break;
      default: {
        FieldRun* last = runs.empty() ? nullptr : &runs.back();
        if (adjacent && last->kind == item.kind && last->width == item.width && last->decimals == item.decimals) {
          ++last->count;
        } else {
          const size_t slot = item.kind == Layout::Kind::Int ? ints : reals;
          runs.push_back({item.kind, column, item.width, item.decimals, 1, slot});
        }
        (item.kind == Layout::Kind::Int ? ints : reals) += 1;
        column += static_cast<size_t>(item.width);
        adjacent = true;
      }
    }
  }
  return runs;
}

// The records of `lines` (one line each) read with the layout: the integer fields as an int64
// array [integer fields, lines], the real fields as a float32 array [real fields, lines] (each
// field's values side by side, as a table's column), the text fields as lists per line (bytes),
// and the lines the reader refused: (index, message). `numbers` are the lines' numbers in the file.
py::tuple parse_lines(const std::string& name, const std::vector<std::string>& lines, const std::string& file,
                      const std::vector<long>& numbers) {
  const Layout& layout = layout_named(name);
  size_t ints = 0, reals = 0, texts = 0;
  for (const Layout::Item& item : layout.items()) {
    if (item.kind == Layout::Kind::Int) ++ints;
    if (item.kind == Layout::Kind::Real) ++reals;
    if (item.kind == Layout::Kind::Text) ++texts;
  }
  const auto n = static_cast<py::ssize_t>(lines.size());
  py::array_t<int64_t> int_values({static_cast<py::ssize_t>(ints), n});
  py::array_t<float> real_values({static_cast<py::ssize_t>(reals), n});
  std::vector<std::vector<py::bytes>> text_values(lines.size());
  std::vector<py::tuple> refused;
  auto iv = int_values.mutable_unchecked<2>();
  auto rv = real_values.mutable_unchecked<2>();
  std::vector<int32_t> line_ints(ints);
  std::vector<float> line_reals(reals);
  Record rec;
  const std::vector<FieldRun> runs = field_runs(layout);
  for (size_t i = 0; i < lines.size(); ++i) {
    const Where where{file, i < numbers.size() ? numbers[i] : static_cast<long>(i + 1)};
    // The quick conversions where every field holds what programs write; the full reading,
    // which names any error, elsewhere.
    bool quick = !runs.empty();
    for (const FieldRun& r : runs) {
      if (!quick) break;
      quick = r.kind == Layout::Kind::Int
                  ? read_plain_int_fields(lines[i], r.first, r.width, r.count, line_ints.data() + r.slot)
                  : read_plain_real_fields(lines[i], r.first, r.width, r.decimals, r.count, line_reals.data() + r.slot);
    }
    if (!quick) {
      try {
        parse_record(layout, lines[i], rec, where);
      } catch (const Diagnostic& d) {
        refused.push_back(py::make_tuple(i, std::string(d.what())));
        std::fill(line_ints.begin(), line_ints.end(), 0);
        std::fill(line_reals.begin(), line_reals.end(), 0.0f);
        text_values[i].assign(texts, py::bytes());
        rec = Record();
      }
      size_t field = 0, a = 0, b = 0;
      if (rec.size() > 0)
        for (const Layout::Item& item : layout.items()) {
          if (!Layout::is_value(item.kind)) continue;
          if (item.kind == Layout::Kind::Int) line_ints[a++] = rec.i(field);
          else if (item.kind == Layout::Kind::Real) line_reals[b++] = rec.f(field);
          else text_values[i].emplace_back(py::bytes(std::string(rec.a(field))));
          ++field;
        }
    }
    const auto row = static_cast<py::ssize_t>(i);
    for (size_t a = 0; a < ints; ++a) iv(static_cast<py::ssize_t>(a), row) = line_ints[a];
    for (size_t b = 0; b < reals; ++b) rv(static_cast<py::ssize_t>(b), row) = line_reals[b];
  }
  return py::make_tuple(int_values, real_values, text_values, refused);
}

// The text the record writer makes of `value` in a field of the given kind; ValueError where it
// does not fit (a number too wide, a fraction in an integer field, a text longer than the field,
// anything but a number in a number field).
std::string columns_text(int width) { return std::to_string(width) + (width == 1 ? " column" : " columns"); }

py::bytes format_field(const std::string& kind, int width, int decimals, const py::object& value) {
  if (kind == "A") {
    if (!py::isinstance<py::bytes>(value)) throw py::value_error("not a text");
    std::string text = value.cast<std::string>();
    if (text.size() > static_cast<size_t>(width)) throw py::value_error("longer than the field's " + std::to_string(width) + (width == 1 ? " character" : " characters"));
    for (char c : text)
      if (c == '\n' || c == '\r') throw py::value_error("a line end in a text field");
    text.resize(static_cast<size_t>(width), ' ');
    return py::bytes(text);
  }
  if (py::isinstance<py::str>(value) || py::isinstance<py::bytes>(value) || value.is_none())
    throw py::value_error("not a number");
  double v;
  try {
    v = value.cast<double>();
  } catch (const py::cast_error&) {
    throw py::value_error("not a number");
  }
  if (!std::isfinite(v)) throw py::value_error("not a number");
  std::string text;
  if (kind == "I") {
    if (v != std::floor(v)) throw py::value_error("not a whole number, in an integer field");
    if (std::fabs(v) > 9.2e18) throw py::value_error("too wide for the field's " + columns_text(width));
    text = format_int(static_cast<int64_t>(v), width);
  } else {
    text = format_real(static_cast<double>(static_cast<float>(v)), width, decimals);
  }
  if (text.find('*') != std::string::npos)
    throw py::value_error("too wide for the field's " + columns_text(width));
  return py::bytes(text);
}

}  // namespace

void add_records(py::module_& m) {
  m.def("layout", &layout_fields, py::arg("name"),
        "The value fields of an input layout: (kind, width, decimals, line, column) each.");
  m.def("parse", &parse_lines, py::arg("name"), py::arg("lines"), py::arg("file"), py::arg("numbers"),
        "The lines read with an input layout by the program's record reader: (ints, reals, texts, refused).");
  m.def("format_field", &format_field, py::arg("kind"), py::arg("width"), py::arg("decimals"), py::arg("value"),
        "The text of one field for a value, as the program's record writer makes it; ValueError where it does not fit.");
}

}  // namespace mirab65::python
