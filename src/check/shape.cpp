// A file's lines judged against each other: the profile of each column over the file's lines, and
// a line taken for shifted only where reading it shifted fits that profile clearly better.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "check/column_kinds.h"
#include "check/records.h"

namespace mirab65::check {

using namespace columns;

namespace {
constexpr int kMostShift = 3;  // the columns a line is tried shifted by, either way
}  // namespace

FileShape::FileShape(const RecordColumns& columns)
    : columns_(columns),
      filled_(columns.kinds_.size(), 0),
      recent_(columns.kinds_.size(), 0),
      digits_(columns.kinds_.size(), 0),
      recent_digits_(columns.kinds_.size(), 0),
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
  *seen = shape_columns(text_.data() + 1, columns_.kinds_.data(), recent_.data(), recent_digits_.data(),
                        recent_.size() / kBlock);
  if (++pending_ == 255) {
    for (size_t c = 0; c < recent_.size(); ++c) {
      filled_[c] += recent_[c];
      digits_[c] += recent_digits_[c];
    }
    std::fill(recent_.begin(), recent_.end(), 0);
    std::fill(recent_digits_.begin(), recent_digits_.end(), 0);
    pending_ = 0;
  }
  // The fields looked at column by column only where a blank follows a character inside one (as
  // the blanks after a line that ends inside a field do).
  columns_.check_fields(out, where, line, *seen & kBlankAfter, false);
  if ((*seen & kDigitFirst) && columns_.any_run_together(line)) runs_.push_back({where, std::string(line.substr(0, width))});
  if (*seen & (kDigitUnread | kBlankAfter)) suspects_.push_back({where, std::string(line.substr(0, width + kMostShift + 1))});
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

namespace {

// How clearly a reading must fit better: by this factor of likelihood at each field that counts,
// and by this one over the fields from the shift on.
const double kFieldBetter = std::log(6.0);
const double kLineBetter = std::log(200.0);

std::string shift_text(int k) { return std::to_string(k) + (k == 1 ? " column" : " columns"); }

// The class of a character in a column's profile: 0 a blank, 1 a digit, 2 any other.
size_t char_class(char c) { return c == ' ' ? 0 : digit(c) ? 1 : 2; }

}  // namespace

std::string FileShape::shifted(std::string_view line, const Profile& profile) const {
  // The line read as if its characters from some field on stood k columns from where they do:
  // column c read from column c + k. Each field's fit to the file's profile of its columns (the
  // log of the share of the file's lines that hold a blank, a digit or another character there),
  // against its fit as it stands.
  const auto& fields = columns_.fields_;
  auto at = [&](long c) { return c >= 0 && static_cast<size_t>(c) < line.size() ? line[static_cast<size_t>(c)] : ' '; };
  auto fit = [&](const RecordColumns::Field& f, int k) {
    double sum = 0;
    for (int c = f.first; c < f.first + f.width; ++c)
      sum += profile[static_cast<size_t>(c)][char_class(at(c + k))];
    return sum;
  };
  std::vector<double> as_is(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) as_is[i] = fit(fields[i], 0);
  // The shift and the field it starts at that fit best, of those that fit clearly better.
  double best = kLineBetter;
  int best_k = 0;
  size_t best_from = 0;
  for (int k = -kMostShift; k <= kMostShift; ++k) {
    if (k == 0) continue;
    // From the last field back: the gain of the fields from field i on, and how many of them fit
    // clearly better.
    double gain = 0;
    int better = 0;
    for (size_t i = fields.size(); i-- > 0;) {
      const double g = fit(fields[i], k) - as_is[i];
      gain += g;
      better += g > kFieldBetter;
      if (better >= 2 && gain > best) {
        best = gain;
        best_k = k;
        best_from = i;
      }
    }
  }
  if (best_k == 0) return "";
  const RecordColumns::Field& f = fields[best_from];
  const int k = best_k;
  return "from " + columns_text(f.first + 1, f.width) + " on, the line's characters stand " + shift_text(std::abs(k)) +
         (k > 0 ? " to the right" : " to the left") + " of where the file's other lines have them (" +
         (k > 0 ? "an extra character" : "a character missing") + " at or before column " +
         std::to_string(f.first + f.width) + "?): the line seems shifted, and its fields from there on are read "
         "from the wrong columns";
}

std::pair<std::string, std::string> FileShape::beside(std::string_view line) const {
  // A digit alone in a column no field reads, beside a field, where (nearly) none of the file's
  // lines has anything: a number that runs on into it, or a field left blank where the file's
  // lines fill it with the digit beside it. Codes and names that some of the file's lines carry
  // in such columns are its convention.
  const size_t width = columns_.width();
  auto read = [&](size_t c) { return c < width && columns_.read_[c]; };
  auto at = [&](size_t c) { return c < line.size() ? line[c] : ' '; };
  auto rare = [&](size_t c) { return 50 * filled(c) <= lines_; };
  for (const RecordColumns::Field& f : columns_.fields_) {
    if (f.kind == Layout::Kind::Text) continue;
    const size_t first = static_cast<size_t>(f.first), after = first + static_cast<size_t>(f.width);
    const std::string where = columns_text(f.first + 1, f.width) + " (" + kind_text(f.kind) + ")";
    // A digit alone: a code or a name in those columns, however rare, is the file's convention.
    auto alone = [&](size_t c) { return (c == 0 || read(c - 1) || at(c - 1) == ' ') && (read(c + 1) || at(c + 1) == ' '); };
    auto odd = [&](size_t c) { return !read(c) && c <= width && digit(at(c)) && rare(c) && alone(c); };
    const bool blank = columns_of(line, f.first, f.width).find_first_not_of(' ') == std::string_view::npos;
    for (const size_t c : {after, first == 0 ? std::string::npos : first - 1}) {
      if (c == std::string::npos || !odd(c)) continue;
      const std::string holds = "column " + std::to_string(c + 1) + ", which no field reads, holds '" + at(c) + "'";
      if (!blank && digit(at(c == after ? after - 1 : first)))
        return {"runs-on", "the number of " + where + " runs on into " + holds +
                               ", where the file's other lines have a blank: the run reads the number without it; check "
                               "the number and the characters before it"};
      if (blank && 2 * filled(after - 1) >= lines_)
        return {"beside", where + " " + (f.width == 1 ? "is" : "are") + " blank, where the file's other lines fill " +
                              (f.width == 1 ? "it" : "them") + ", and " + holds +
                              ": the run reads the field as 0; check the characters before it"};
    }
  }
  return {};
}

void FileShape::finish(Findings& out) const {
  if (!runs_.empty()) {
    // A pair whose first field the file's lines fill full width (its first column filled on
    // half of them or more) runs into the next on any line where that one is full too.
    std::vector<char> full(columns_.adjacent_.size());
    for (size_t pair = 0; pair < full.size(); ++pair)
      full[pair] = 2 * filled(static_cast<size_t>(columns_.fields_[columns_.adjacent_[pair].first].first)) >= lines_;
    for (const Suspect& s : runs_) columns_.check_runs(out, s.where, s.line, &full);
  }
  if (suspects_.empty()) return;
  // The profile of each column: the log of the share of the file's lines that hold a blank, a
  // digit or another character there (with half a line of each added, so that a file of few lines
  // judges softly).
  const size_t width = columns_.width();
  Profile profile(width);
  for (size_t c = 0; c < width; ++c) {
    const double n = static_cast<double>(lines_) + 1.5, f = static_cast<double>(filled(c)), d = static_cast<double>(digits(c));
    profile[c] = {std::log((static_cast<double>(lines_) - f + 0.5) / n), std::log((d + 0.5) / n), std::log((f - d + 0.5) / n)};
  }
  for (const Suspect& s : suspects_) {
    const std::string words = shifted(s.line, profile);
    if (!words.empty()) {
      out.add(s.where.file, s.where.line, "shifted", words);
      continue;
    }
    const auto [kind, message] = beside(s.line);
    if (!kind.empty()) out.add(s.where.file, s.where.line, kind, message);
  }
}

}  // namespace mirab65::check
