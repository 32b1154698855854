// Checks of the reference-zone household file: it is the largest input by far, so its records are
// checked by a scan of their bytes rather than field by field.
#include <algorithm>
#include <cstring>
#include <string>

#include "check/inputs.h"
#include "platform/platform.h"
#include "check/records.h"
#include "record/input_file.h"
#include "record/read.h"
#include "record/text.h"

namespace mirab65::check {

namespace {

constexpr size_t kCountsFrom = 30;     // 0-based column of the first count
constexpr size_t kRecordWidth = 1790;  // 30 columns and 176 counts of 10
constexpr int kMaxReference = 4000;
constexpr int kIgnoredAbove = 9000;
constexpr long kMaxCountedRecords = 99999;

// Whether the counts hold a character that is neither a digit nor a blank, and whether any count
// is not 0. Written so that the compiler takes many bytes at a time, and on x86-64 Linux in a
// second version for processors with AVX2, chosen when the program starts.
MIRAB65_AVX2_CLONES
void scan_counts(const unsigned char* p, size_t n, bool& plain, bool& any) {
  unsigned char odd = 0, nonzero = 0;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char d = static_cast<unsigned char>(p[i] - '0');
    odd |= static_cast<unsigned char>((d > 9) & (p[i] != ' '));
    nonzero |= static_cast<unsigned char>(static_cast<unsigned char>(d - 1) < 9);
  }
  plain = odd == 0;
  any = nonzero != 0;
}

// The first count of a record that does not convert (a sign is allowed): the run stops on it.
void count_error(ReferenceScan& scan, const Where& where, std::string_view counts) {
  for (size_t f = 0; f * 10 < counts.size(); ++f) {
    std::string text(counts.substr(f * 10, 10));
    const int first = static_cast<int>(kCountsFrom + f * 10) + 1;
    text.resize(10, ' ');
    try {
      read_int_field(text, where, first);
    } catch (const Diagnostic&) {
      scan.findings.push_back({where.file, where.line, "conversion",
                               columns_text(first, 10) + ": '" + printable(trim_right(text)) +
                                   "' is not a whole number: the run will stop on it with a conversion diagnostic when "
                                   "its scan of the file reaches this line (exit status 2)",
                               1});
      return;
    }
  }
}

}  // namespace

namespace {

// Text after the record is no finding; a last count that runs on past it is.
void runs_on(ReferenceScan& scan, const Where& where) {
  scan.findings.push_back({where.file, where.line, "shifted",
                           "the last count (columns 1781-1790) runs on into column 1791, which no field reads: the "
                           "line seems shifted, and its counts read from the wrong columns",
                           1});
}

// What the number of a line tells: a number beyond the table, and whether the number holds
// households.
void take_number(ReferenceScan& scan, const Where& where, int number, bool households) {
  auto add = [&](const char* kind, const std::string& message) {
    scan.findings.push_back({where.file, where.line, kind, message, 1});
  };
  if (number > kMaxReference && number <= kIgnoredAbove)
    add("range",
        "reference number " + std::to_string(number) + " is above 4000 (and not above 9000, where records are "
        "passed over): the run will stop here with a subscript diagnostic (exit status 2)");
  else if (number < 0)
    add("range",
        "reference number " + std::to_string(number) + " is below 0: the run will stop here with a subscript diagnostic (exit status 2)");
  if (number < 0 || number > kMaxReference) return;
  char& h = scan.holds[static_cast<size_t>(number)];
  if (households) h = 1;
  else if (h == 0) h = 2;
}

// One line of the file, read in full.
void scan_line(ReferenceScan& scan, const Where& where, std::string_view line) {
  if (const void* tab = std::memchr(line.data(), '\t', line.size())) {
    const size_t col = static_cast<size_t>(static_cast<const char*>(tab) - line.data()) + 1;
    scan.findings.push_back(
        {where.file, where.line, "tab",
         "a tab in column " + std::to_string(col) +
             ": a tab counts as one column, not as the blanks it shows, so the counts after it are read from the "
             "wrong columns and the run stops on it; replace the tabs with blanks",
         1});
    return;
  }
  if (line.size() > kRecordWidth && line[kRecordWidth] >= '0' && line[kRecordWidth] <= '9' &&
      line[kRecordWidth - 1] >= '0' && line[kRecordWidth - 1] <= '9')
    runs_on(scan, where);

  // The reference number: columns 27-30 when column 30 holds a digit, otherwise 26-29.
  const bool right = line.size() >= 30 && line[29] >= '0' && line[29] <= '9';
  int number = 0;
  try {
    std::string field(line.substr(std::min(line.size(), right ? size_t{26} : size_t{25}), 4));
    field.resize(4, ' ');
    number = read_int_field(field, where, right ? 27 : 26);
  } catch (const Diagnostic& d) {
    if (where.line <= kMaxCountedRecords)
      scan.findings.push_back({where.file, where.line, "conversion",
                               d.detail() + ": the run will stop here with this as its diagnostic (exit status 2)", 1});
    return;
  }
  // The counts: digits and blanks only; a reference number with households has a count that is
  // not 0.
  if (line.size() <= kCountsFrom) {
    take_number(scan, where, number, false);
    return;
  }
  const std::string_view counts = line.substr(kCountsFrom, std::min(line.size(), kRecordWidth) - kCountsFrom);
  bool plain, any;
  scan_counts(reinterpret_cast<const unsigned char*>(counts.data()), counts.size(), plain, any);
  take_number(scan, where, number, any);
  if (!plain) count_error(scan, where, counts);
}

}  // namespace

ReferenceScan scan_reference_file(const std::filesystem::path& dir, const std::string& name) {
  ReferenceScan scan;
  InputFile in(dir, name);
  std::string_view line;
  while (in.next_line(line)) scan_line(scan, in.where(), line);
  return scan;
}

ReferenceScan scan_reference_read(const std::string& name, const ReferenceRead& read) {
  ReferenceScan scan;
  for (size_t k = 0; k < read.lines.size(); ++k) {
    const Where where{name, static_cast<long>(k) + 1};
    if (auto other = read.otherwise.find(where.line); other != read.otherwise.end()) {
      scan_line(scan, where, other->second);
    } else {
      const ReferenceRead::Line& l = read.lines[k];
      if (l.runs_on) runs_on(scan, where);
      take_number(scan, where, l.number, l.households);
    }
  }
  return scan;
}

}  // namespace mirab65::check
