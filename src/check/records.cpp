// Checks of single records against the layouts that read them.
#include "check/records.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "check/column_kinds.h"
#include "platform/platform.h"
#include "record/read.h"
#include "record/text.h"

namespace mirab65::check {

std::string columns_text(int first, int width) {
  return width <= 1 ? "column " + std::to_string(first) : "columns " + std::to_string(first) + "-" + std::to_string(first + width - 1);
}


using namespace columns;

namespace {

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

// Whether one of the n columns holds a blank where `kinds` has kBlankAfter and the column before it
// is not blank: a blank after a character inside a numeric field. Written so that the compiler
// takes many columns at a time.
MIRAB65_AVX2_CLONES
bool blank_after_character(const unsigned char* p, const unsigned char* kinds, size_t n) {
  unsigned char found = 0;
  for (size_t c = 1; c < n; ++c)
    found |= static_cast<unsigned char>(kinds[c] & kBlankAfter & -static_cast<unsigned char>((p[c] == ' ') & (p[c - 1] != ' ')));
  return found != 0;
}



}  // namespace

MIRAB65_AVX2_CLONES
// The line taken into a file's shape, in one pass over `blocks` blocks of kBlock columns: 1 added
// to `counts` where a column is not blank, and the bits of `kinds` (see RecordColumns) whose
// columns hold what the bit looks for, over all columns. `p[-1]` is a blank before the line. Whole
// blocks of a width known here, so that the compiler takes a block at a time with no column left
// over.
unsigned columns::shape_columns(const unsigned char* __restrict p, const unsigned char* __restrict kinds,
                                unsigned char* __restrict counts, unsigned char* __restrict digits, size_t blocks) {
  unsigned char seen[kBlock] = {};
  for (size_t b = 0; b < blocks * kBlock; b += kBlock)
    for (size_t i = 0; i < kBlock; ++i) {
      const size_t c = b + i;
      // Each test a byte of all ones or all zeros, as the processor's byte compares give them.
      const unsigned char ch = p[c];
      const unsigned char filled = static_cast<unsigned char>(-(ch != ' '));
      const unsigned char digit = static_cast<unsigned char>(-(static_cast<unsigned char>(ch - '0') <= 9));
      const unsigned char point = static_cast<unsigned char>(-(ch == '.'));
      const unsigned char before = static_cast<unsigned char>(-(p[static_cast<std::ptrdiff_t>(c) - 1] != ' '));
      const unsigned char odd = static_cast<unsigned char>(~digit & filled);
      counts[c] = static_cast<unsigned char>(counts[c] + (filled & 1));
      digits[c] = static_cast<unsigned char>(digits[c] + (digit & 1));
      const unsigned char found = static_cast<unsigned char>(
          (~filled & before & kBlankAfter) | (digit & (kDigitUnread | kDigitFirst)) | (odd & kOddInteger) |
          (odd & ~point & kOddReal) | (point & kPointElsewhere));
      seen[i] |= static_cast<unsigned char>(kinds[c] & found);
    }
  unsigned char any = 0;
  for (size_t i = 0; i < kBlock; ++i) any |= seen[i];
  return any;
}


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
  field_at_.assign(read_.size(), -1);
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].kind != Layout::Kind::Text)
      for (int c = fields_[i].first; c < fields_[i].first + fields_[i].width; ++c)
        field_at_[static_cast<size_t>(c)] = static_cast<int>(i);
  keep_.assign(read_.size(), 0);
  numeric_.assign(read_.size(), 0);
  for (const Field& f : fields_)
    if (f.kind != Layout::Kind::Text)
      for (int c = f.first; c < f.first + f.width; ++c) {
        numeric_[static_cast<size_t>(c)] = 3;
        if (c > f.first) keep_[static_cast<size_t>(c)] = 3;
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
    std::vector<unsigned char>& in = f.kind == Layout::Kind::Int ? integer_ : real_;
    for (int c = f.first; c < f.first + f.width; ++c) in[static_cast<size_t>(c)] = 1;
    if (f.kind == Layout::Kind::Real) reals_.push_back(i);
  }
  for (size_t i = 0; i + 1 < fields_.size(); ++i)
    if (fields_[i].kind == Layout::Kind::Int && fields_[i + 1].kind == Layout::Kind::Int &&
        fields_[i].first + fields_[i].width == fields_[i + 1].first)
      adjacent_.emplace_back(i, i + 1);

  // The record and the column after it, in whole blocks.
  kinds_.assign((read_.size() + kBlock) / kBlock * kBlock, 0);
  for (size_t c = 0; c <= read_.size(); ++c) {
    if (c == read_.size() || !read_[c]) kinds_[c] |= kDigitUnread;
    if (c < read_.size() && keep_[c]) kinds_[c] |= kBlankAfter;
    if (c < read_.size() && integer_[c]) kinds_[c] |= kOddInteger;
    if (c < read_.size() && real_[c]) kinds_[c] |= kOddReal;
  }
  // A column is free of kPointElsewhere only where every real field that reads it writes its
  // point there (the fields of two layouts may overlap).
  for (size_t k : reals_) {
    const Field& f = fields_[k];
    const int point = f.first + f.width - f.decimals - 1;
    for (int c = f.first; c < f.first + f.width; ++c)
      if (c != point) kinds_[static_cast<size_t>(c)] |= kPointElsewhere;
  }
  for (const auto& pair : adjacent_) kinds_[static_cast<size_t>(fields_[pair.second].first)] |= kDigitFirst;
}

namespace {

// The fields of a line that do not convert: the run stops at the first, with it as its
// diagnostic; the others are told too, so that the line is mended in one pass.
void add_conversions(Findings& out, const Where& where, const std::vector<std::string>& errors) {
  for (size_t k = 0; k < errors.size(); ++k)
    out.add(where.file, where.line, "conversion",
            errors[k] + (k == 0 ? ": the run will stop here with this as its diagnostic (exit status 2)"
                                : ": this field does not convert either (the run stops at the one before)"));
}

}  // namespace

void RecordColumns::report_conversions(Findings& out, const Where& where, std::string_view line) const {
  add_conversions(out, where, conversion_errors(where, line));
}

bool RecordColumns::parse(Findings& out, const Where& where, std::string_view line, Record& rec) const {
  try {
    if (!layouts_.empty()) parse_record(*layouts_[0], line, rec, where);
    // The reading of the other layouts, made only where there are others. (A thread_local
    // record would be destroyed at the thread's end, which one Windows run-time does after
    // freeing its thread storage.)
    if (layouts_.size() > 1) {
      Record other;
      for (size_t k = 1; k < layouts_.size(); ++k) parse_record(*layouts_[k], line, other, where);
    }
    return true;
  } catch (const Diagnostic&) {
    report_conversions(out, where, line);
    return false;
  }
}

bool RecordColumns::converts(Findings& out, const Where& where, std::string_view line) const {
  return converts(out, where, line,
                  plain_columns(reinterpret_cast<const unsigned char*>(line.data()), integer_.data(), real_.data(),
                                std::min(line.size(), width())),
                  true);
}

bool RecordColumns::converts(Findings& out, const Where& where, std::string_view line, bool plain, bool points) const {
  // A field of fewer than ten columns converts when it holds only digits and blanks, and in a
  // real field at most one point: a look at its characters suffices, column by column (`plain`:
  // they do). Wider fields are read by the quick readings of the record reader. Where neither can
  // tell (a sign, a wrong character, a wide or short field), the general rules.
  bool quick = plain;
  for (size_t k : reals_) {
    if (!quick || !points) break;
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
  add_conversions(out, where, errors);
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
  const size_t n = std::min(line.size(), kinds_.size());
  check_fields(out, where, line, blank_after_character(reinterpret_cast<const unsigned char*>(line.data()), kinds_.data(), n),
               true);
}

void RecordColumns::check_fields(Findings& out, const Where& where, std::string_view line, bool may_split,
                                 bool may_run) const {
  // Blanks between the digits of one number: the reading rules pass over them, so "5 0.62" reads
  // 50.62; in a record written by its layout they are the sign of a line shifted into the field.
  // One pass: in each numeric field, a character after a blank that follows a character.
  unsigned state = 0;  // 0: nothing yet in the field, 1: a character, 2: a blank after one
  const size_t n = may_split ? std::min(line.size(), field_at_.size()) : 0;
  for (size_t c = 0; c < n; ++c) {
    state &= keep_[c];  // a new field, or a column of none, starts afresh
    const unsigned filled = line[c] != ' ';
    if (!(filled & (state == 2))) {
      state = numeric_[c] & (filled ? 1u : state == 1 ? 2u : state);
      continue;
    }
    const int at = field_at_[c];
    const Field& f = fields_[static_cast<size_t>(at)];
    const std::string_view text = columns_of(line, f.first, f.width);
    if (!std::all_of(text.begin(), text.end(), [](char ch) { return digit(ch) || ch == ' ' || ch == '.'; })) break;
    std::string read;
    for (char ch : text)
      if (ch != ' ') read += ch;
    out.add(where.file, where.line, "split-number",
            columns_text(f.first + 1, f.width) + " of the " + description_ + " hold '" + std::string(text) +
                "', one number with a blank inside, which the run reads as " + read +
                " (blanks in a number are passed over): the line seems shifted, and its fields read from the wrong "
                "columns; check it against the lines around it");
    break;
  }

  if (may_run) check_runs(out, where, line, nullptr);
}

bool RecordColumns::run_together(std::string_view line, size_t pair) const {
  const Field& a = fields_[adjacent_[pair].first];
  const Field& b = fields_[adjacent_[pair].second];
  if (static_cast<size_t>(b.first + b.width) > line.size() || !digit(line[static_cast<size_t>(b.first)]) ||
      !digit(line[static_cast<size_t>(a.first)]))
    return false;
  const std::string_view both = line.substr(static_cast<size_t>(a.first), static_cast<size_t>(a.width + b.width));
  return std::all_of(both.begin(), both.end(), digit);
}

bool RecordColumns::any_run_together(std::string_view line) const {
  for (size_t pair = 0; pair < adjacent_.size(); ++pair)
    if (run_together(line, pair)) return true;
  return false;
}

void RecordColumns::check_runs(Findings& out, const Where& where, std::string_view line, const std::vector<char>* full) const {
  // Integer fields that run into each other: both full of digits, so nothing tells where one
  // number ends and the next begins.
  for (size_t pair = 0; pair < adjacent_.size(); ++pair) {
    if ((full && (*full)[pair]) || !run_together(line, pair)) continue;  // (full: the file's lines fill the first full width)
    const Field& a = fields_[adjacent_[pair].first];
    const Field& b = fields_[adjacent_[pair].second];
    const std::string ta(line.substr(static_cast<size_t>(a.first), static_cast<size_t>(a.width)));
    const std::string tb(line.substr(static_cast<size_t>(b.first), static_cast<size_t>(b.width)));
    out.add(where.file, where.line, "run-together",
            "columns " + std::to_string(a.first + 1) + "-" + std::to_string(a.first + a.width) + " and " +
                std::to_string(b.first + 1) + "-" + std::to_string(b.first + b.width) + " run into each other ('" + ta +
                tb + "'): they are read as " + ta + " and " + tb + "; check that no digit is missing or extra");
    break;
  }
}

}  // namespace mirab65::check
