// A file's lines judged against each other: the profile of each column over the file's lines, and
// a line taken for shifted only where reading it shifted fits that profile clearly better.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "check/column_kinds.h"
#include "check/records.h"

namespace mirab65::check {

using namespace columns;

FileShape::FileShape(const RecordColumns& columns)
    : columns_(columns),
      filled_(columns.kinds_.size(), 0),
      recent_(columns.kinds_.size(), 0),
      text_(columns.kinds_.size() + 1, ' ') {}

bool FileShape::take(Findings& out, const Where& where, std::string_view line, unsigned* seen) {
  if (line.find('\t') != std::string_view::npos) {
    columns_.check(out, where, line);  // the tab; nothing else of the line counts
    *seen = 0;
    return false;
  }
  ++lines_;
  // The line in `text_`: a blank, its columns up to the one after the record, then blanks.
  const size_t width = columns_.width();
  const size_t m = std::min(line.size(), width + 1);
  if (m > 0) std::memcpy(text_.data() + 1, line.data(), m);
  std::memset(text_.data() + 1 + m, ' ', text_.size() - 1 - m);
  *seen = shape_columns(text_.data() + 1, columns_.kinds_.data(), recent_.data(), recent_.size() / kBlock);
  if (++pending_ == 255) {
    for (size_t c = 0; c < recent_.size(); ++c) filled_[c] += recent_[c];
    std::fill(recent_.begin(), recent_.end(), 0);
    pending_ = 0;
  }
  // The fields looked at column by column only where a blank follows a character inside one (as
  // the blanks after a line that ends inside a field do).
  columns_.check_fields(out, where, line, *seen & kBlankAfter, *seen & kDigitFirst);
  if (*seen & kDigitUnread) suspects_.push_back({where, std::string(line.substr(0, m))});
  return true;
}

void FileShape::check(Findings& out, const Where& where, std::string_view line) {
  unsigned seen;
  take(out, where, line, &seen);
}

bool FileShape::check_converts(Findings& out, const Where& where, std::string_view line) {
  unsigned seen;
  if (!take(out, where, line, &seen)) return columns_.converts(out, where, line);
  return columns_.converts(out, where, line, !(seen & (kOddInteger | kOddReal)), seen & kPointElsewhere);
}

std::string FileShape::shifted(std::string_view line) const {
  const size_t width = columns_.width();
  auto read = [&](size_t c) { return c < width && columns_.read_[c]; };
  auto at = [&](size_t c) { return c < line.size() ? line[c] : ' '; };
  for (size_t k = 0; k < columns_.fields_.size(); ++k) {
    const RecordColumns::Field& f = columns_.fields_[k];
    if (f.kind == Layout::Kind::Text) continue;
    const size_t first = static_cast<size_t>(f.first), after = first + static_cast<size_t>(f.width);
    const std::string where = columns_text(f.first + 1, f.width) + " (" + kind_text(f.kind) + ")";
    // Beside the field, a column no field reads that holds a digit, which the file's lines
    // leave blank.
    auto odd = [&](size_t c) { return !read(c) && c <= width && digit(at(c)) && !usual(c); };
    const bool blank = columns_of(line, f.first, f.width).find_first_not_of(' ') == std::string_view::npos;
    for (const size_t c : {after, first == 0 ? std::string::npos : first - 1}) {
      if (c == std::string::npos || !odd(c)) continue;
      const std::string beside = "column " + std::to_string(c + 1) + ", which no field reads, holds '" + at(c) + "'";
      if (!blank && digit(at(c == after ? after - 1 : first)))
        return "the number of " + where + " runs on into " + beside +
               ", where the file's other lines have a blank: the line seems shifted, and its fields read from the "
               "wrong columns";
      if (blank && 2 * filled(after - 1) >= lines_)
        return where + " " + (f.width == 1 ? "is" : "are") + " blank, where the file's other lines fill " +
               (f.width == 1 ? "it" : "them") + ", and " + beside +
               ": the line seems shifted, and its fields read from the wrong columns";
    }
  }
  return "";
}

void FileShape::finish(Findings& out) const {
  for (const Suspect& s : suspects_) {
    const std::string words = shifted(s.line);
    if (!words.empty()) out.add(s.where.file, s.where.line, "shifted", words);
  }
}

}  // namespace mirab65::check
