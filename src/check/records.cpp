// Checks of single records against the layouts that read them.
#include "check/records.h"

#include <algorithm>
#include <cstdio>

#include "platform/platform.h"
#include "record/read.h"
#include "record/text.h"

namespace mirab65::check {

std::string columns_text(int first, int width) {
  return width <= 1 ? "column " + std::to_string(first) : "columns " + std::to_string(first) + "-" + std::to_string(first + width - 1);
}


namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// The text of columns [first, first + width) of the line, short where the line is.
std::string_view columns_of(std::string_view line, int first, int width) {
  if (static_cast<size_t>(first) >= line.size()) return {};
  return line.substr(static_cast<size_t>(first), static_cast<size_t>(width));
}

// Whether every one of the n columns holds a digit or a blank where `in_integer` is 1, and a
// digit, a blank or a point where `in_real` is 1. Written so that the compiler takes many columns
// at a time, and on x86-64 Linux in a second version for processors with AVX2.
MIRAB65_AVX2_CLONES
bool plain_columns(const unsigned char* p, const unsigned char* in_integer, const unsigned char* in_real, size_t n) {
  unsigned char odd = 0;
  for (size_t c = 0; c < n; ++c) {
    const unsigned char d = static_cast<unsigned char>(p[c] - '0');
    const unsigned char plain = static_cast<unsigned char>((d <= 9) | (p[c] == ' '));
    odd |= static_cast<unsigned char>((in_integer[c] & !plain) | (in_real[c] & !plain & (p[c] != '.')));
  }
  return odd == 0;
}

const char* kind_text(Layout::Kind k) {
  return k == Layout::Kind::Int ? "a whole number" : k == Layout::Kind::Real ? "a number" : "a text";
}

}  // namespace

RecordColumns::RecordColumns(std::initializer_list<const Layout*> layouts, std::string description, bool typed)
    : description_(std::move(description)), layouts_(layouts) {
  for (const Layout* layout : layouts) {
    int col = 0;
    for (const Layout::Item& it : layout->items()) {
      if (it.kind == Layout::Kind::Skip || it.kind == Layout::Kind::Literal) {
        col += it.width;
      } else if (Layout::is_value(it.kind)) {
        fields_.push_back({layout, it.kind, col, it.width, it.decimals});
        if (read_.size() < static_cast<size_t>(col + it.width)) read_.resize(static_cast<size_t>(col + it.width), 0);
        for (int c = col; c < col + it.width; ++c) read_[static_cast<size_t>(c)] = 1;
        col += it.width;
      }
    }
  }
  std::sort(fields_.begin(), fields_.end(), [](const Field& a, const Field& b) { return a.first < b.first; });
  if (typed && !read_.empty()) read_[0] = 1;
  for (const Field& f : fields_)
    if (f.first + f.width == static_cast<int>(read_.size()) && f.kind == Layout::Kind::Text) ends_in_text_ = true;
  for (size_t c = 0; c < read_.size();) {
    if (read_[c]) {
      ++c;
      continue;
    }
    size_t end = c;
    while (end < read_.size() && !read_[end]) ++end;
    skipped_.emplace_back(c, end);
    c = end;
  }
  integer_.assign(read_.size(), 0);
  real_.assign(read_.size(), 0);
  for (size_t i = 0; i < fields_.size(); ++i) {
    const Field& f = fields_[i];
    if (f.kind == Layout::Kind::Text) continue;
    if (f.width >= 10) {
      other_numeric_.push_back(i);
      continue;
    }
    std::vector<char>& in = f.kind == Layout::Kind::Int ? integer_ : real_;
    for (int c = f.first; c < f.first + f.width; ++c) in[static_cast<size_t>(c)] = 1;
    if (f.kind == Layout::Kind::Real) reals_.push_back(i);
  }
  for (size_t i = 0; i + 1 < fields_.size(); ++i)
    if (fields_[i].kind == Layout::Kind::Int && fields_[i + 1].kind == Layout::Kind::Int &&
        fields_[i].first + fields_[i].width == fields_[i + 1].first)
      adjacent_.emplace_back(i, i + 1);
}

void RecordColumns::report_conversions(Findings& out, const Where& where, std::string_view line) const {
  for (const std::string& e : conversion_errors(where, line))
    out.add(where.file, where.line, "conversion", e + ": the run will stop here with this as its diagnostic (exit status 2)");
}

bool RecordColumns::parse(Findings& out, const Where& where, std::string_view line, Record& rec) const {
  try {
    thread_local Record other;  // the reading of the other layouts, kept to save its memory
    for (size_t k = 0; k < layouts_.size(); ++k) parse_record(*layouts_[k], line, k == 0 ? rec : other, where);
    return true;
  } catch (const Diagnostic&) {
    report_conversions(out, where, line);
    return false;
  }
}

bool RecordColumns::converts(Findings& out, const Where& where, std::string_view line) const {
  // A field of fewer than ten columns converts when it holds only digits and blanks, and in a
  // real field at most one point: a look at its characters suffices, column by column. Wider
  // fields are read by the quick readings of the record reader. Where neither can tell (a sign, a
  // wrong character, a wide or short field), the general rules.
  bool quick = plain_columns(reinterpret_cast<const unsigned char*>(line.data()),
                              reinterpret_cast<const unsigned char*>(integer_.data()),
                              reinterpret_cast<const unsigned char*>(real_.data()), std::min(line.size(), integer_.size()));
  for (size_t k : reals_) {
    if (!quick) break;
    const Field& f = fields_[k];
    const std::string_view text = columns_of(line, f.first, f.width);
    quick = std::count(text.begin(), text.end(), '.') <= 1;
  }
  for (size_t k : other_numeric_) {
    if (!quick) break;
    const Field& f = fields_[k];
    if (static_cast<size_t>(f.first) >= line.size()) continue;
    int32_t i;
    float r;
    quick = f.kind == Layout::Kind::Int
                ? read_plain_int_fields(line, static_cast<size_t>(f.first), f.width, 1, &i)
                : read_plain_real_fields(line, static_cast<size_t>(f.first), f.width, f.decimals, 1, &r);
  }
  if (quick) return true;
  const std::vector<std::string> errors = conversion_errors(where, line);
  for (const std::string& e : errors)
    out.add(where.file, where.line, "conversion", e + ": the run will stop here with this as its diagnostic (exit status 2)");
  return errors.empty();
}


std::vector<std::string> RecordColumns::conversion_errors(const Where& where, std::string_view line) const {
  std::vector<std::string> errors;
  char padded[64];
  for (const Field& f : fields_) {
    if (f.kind == Layout::Kind::Text) continue;
    std::string_view text = columns_of(line, f.first, f.width);
    if (text.empty()) continue;
    if (text.size() < static_cast<size_t>(f.width)) {
      // A field cut short by the end of the line reads as if padded with blanks.
      const size_t w = std::min(sizeof padded, static_cast<size_t>(f.width));
      std::fill(padded, padded + w, ' ');
      std::copy(text.begin(), text.end(), padded);
      text = std::string_view(padded, w);
    }
    try {
      if (f.kind == Layout::Kind::Int) read_int_field(text, where, f.first + 1);
      else read_real_field(text, f.decimals, where, f.first + 1);
    } catch (const Diagnostic& d) {
      // The reader's own words, without the place.
      if (std::find(errors.begin(), errors.end(), d.detail()) == errors.end()) errors.push_back(d.detail());
    }
  }
  return errors;
}

void RecordColumns::check(Findings& out, const Where& where, std::string_view line) const {
  // A tab: the reading rules count it as one column, so everything after it stands a column or
  // more to the left of where it looks, and in a number it does not convert.
  const size_t tab = line.find('\t');
  if (tab != std::string_view::npos) {
    std::string in = "which no field reads";
    bool number = false;
    for (const Field& f : fields_)
      if (static_cast<int>(tab) >= f.first && static_cast<int>(tab) < f.first + f.width) {
        in = "in the field of " + columns_text(f.first + 1, f.width) + " (" + kind_text(f.kind) + ")";
        number = f.kind != Layout::Kind::Text;
      }
    out.add(where.file, where.line, "tab",
            "a tab in column " + std::to_string(tab + 1) + ", " + in +
                ": a tab counts as one column, not as the blanks it shows, so the fields after it are read from the "
                "wrong columns" +
                (number ? "; the run will stop on this field" : "") + "; replace the tabs with blanks");
    return;  // what follows a tab is no sign of anything else
  }

  // Characters in columns that no field reads, where a record written by its layout has blanks:
  // the sign of a line shifted by a column or more.
  for (const auto& [first, end] : skipped_) {
    if (first >= line.size()) break;
    const std::string_view text = line.substr(first, std::min(end, line.size()) - first);
    if (text.find_first_not_of(' ') == std::string_view::npos) continue;
    out.add(where.file, where.line, "skipped-columns",
            columns_text(static_cast<int>(first) + 1, static_cast<int>(text.size())) + " of the " + description_ +
                (text.size() == 1 ? " is" : " are") + " not read but " + (text.size() == 1 ? "holds" : "hold") + " '" +
                printable(trim_right(text)) + "': the line may be shifted, and its fields read from the wrong columns");
    break;
  }

  // Text beyond the record.
  const std::string_view rest = line.size() > read_.size() ? line.substr(read_.size()) : std::string_view();
  if (!ends_in_text_ && rest.find_first_not_of(' ') != std::string_view::npos) {
    const size_t last = read_.size() + rest.find_last_not_of(' ') + 1;
    out.add(where.file, where.line, "long-line",
            "the line runs to column " + std::to_string(last) + ", beyond the " + std::to_string(read_.size()) +
                " columns of the " + description_ + "; " +
                columns_text(static_cast<int>(read_.size()) + 1, static_cast<int>(last - read_.size())) + " ('" +
                printable(line.substr(read_.size(), last - read_.size())) + "') " +
                (last - read_.size() == 1 ? "is" : "are") +
                " not read: an extra character earlier in the line shifts the fields after it");
  }

  // Integer fields that run into each other: both full of digits, so nothing tells where one
  // number ends and the next begins.
  for (const auto& [i, j] : adjacent_) {
    const Field& a = fields_[i];
    const Field& b = fields_[j];
    if (static_cast<size_t>(b.first + b.width) > line.size() || !digit(line[static_cast<size_t>(b.first)]) ||
        !digit(line[static_cast<size_t>(a.first)]))
      continue;
    const std::string_view ta = line.substr(static_cast<size_t>(a.first), static_cast<size_t>(a.width));
    const std::string_view tb = line.substr(static_cast<size_t>(b.first), static_cast<size_t>(b.width));
    if (!std::all_of(ta.begin(), ta.end(), digit) || !std::all_of(tb.begin(), tb.end(), digit)) continue;
    out.add(where.file, where.line, "run-together",
            "columns " + std::to_string(a.first + 1) + "-" + std::to_string(a.first + a.width) + " and " +
                std::to_string(b.first + 1) + "-" + std::to_string(b.first + b.width) + " run into each other ('" +
                std::string(ta) + std::string(tb) + "'): they are read as " + std::string(ta) + " and " + std::string(tb) +
                "; check that no digit is missing or extra");
    break;
  }
}

}  // namespace mirab65::check
