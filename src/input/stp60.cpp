// The reference-zone household file condensed into STP60.TEM: for every reference zone, the
// percentage distribution of its households over the worker cells and person cells of each
// children class.
#include <algorithm>
#include <cctype>

#include "platform.h"
#include "run.h"

namespace mirab65 {

namespace {

constexpr int kMaxReference = 4000;   // valid reference numbers are 0-4000
constexpr int kIgnoredAbove = 9000;   // records numbered above this are not part of the table
constexpr long kMaxCountedRecords = 99999;
constexpr int kCounts = 176;

const Layout kRefRight("26X,I4");  // column 30 holds a digit: number in columns 27-30
const Layout kRefLeft("25X,I4");   // otherwise: number in columns 26-29
const Layout kCountsLayout("30X,176I10");
const Layout kTem("I5,56F6.2");

// Where count k (1-176) of a record goes: children class, worker cell, person cell; cell 0 for
// the positions that hold no count.
struct CountCell {
  int children = 0, worker = 0, person = 0;
};

std::array<CountCell, kCounts + 1> count_cells() {
  std::array<CountCell, kCounts + 1> cells{};
  // Block start S and group length G by children class and persons class; within a block one
  // group per auto class 0-3, within a group workers 0 to G-2.
  struct Block {
    int children, persons, start, group;
  };
  const Block blocks[] = {{1, 2, 4, 4},   {1, 3, 21, 5},  {1, 4, 42, 5},  {1, 5, 63, 5}, {0, 1, 85, 3},
                          {0, 2, 98, 4},  {0, 3, 115, 5}, {0, 4, 136, 5}, {0, 5, 157, 5}};
  for (const Block& b : blocks)
    for (int a = 0; a <= 3; ++a)
      for (int w = 0; w <= b.group - 2; ++w) {
        int k = b.start + 1 + a * b.group + w;
        cells[k] = CountCell{b.children, 3 * a + std::min(w, 2) + 1, 4 * a + std::min(b.persons, 4)};
      }
  return cells;
}

// True when the character is one of the digits 0 to 9.
bool CHKFLAG(char c) { return c >= '0' && c <= '9'; }

struct Counts {
  Table<float, 2> CNTW{"CNTW", {{{1, 12}, {0, 1}}}};
  Table<float, 2> CNTP{"CNTP", {{{1, 16}, {0, 1}}}};
};

// Turns the counts of reference zone IREF into percentages, writes its record when it has
// households, advances IREF and clears the counts.
void WRIT(Counts& c, int& IREF, OutputFile& out) {
  float total[4] = {0, 0, 0, 0};
  for (int k = 0; k <= 1; ++k) {
    for (int j = 1; j <= 12; ++j) total[k] += c.CNTW(j, k);
    for (int j = 1; j <= 16; ++j) total[2 + k] += c.CNTP(j, k);
  }
  for (float& t : total)
    if (t == 0.0f) t = 1.0f;
  std::vector<Value> values;
  values.reserve(57);
  values.emplace_back(IREF);
  float sum = 0;
  auto put = [&](float count, float group_total) {
    float tem = count * 100.0f / group_total;
    sum += tem;
    values.emplace_back(tem);
  };
  for (int j = 1; j <= 12; ++j) put(c.CNTW(j, 0), total[0]);
  for (int j = 1; j <= 12; ++j) put(c.CNTW(j, 1), total[1]);
  for (int j = 1; j <= 16; ++j) put(c.CNTP(j, 0), total[2]);
  for (int j = 1; j <= 16; ++j) put(c.CNTP(j, 1), total[3]);
  if (sum > 0.0f) out.write(kTem, values);
  ++IREF;
  c.CNTW.fill(0.0f);
  c.CNTP.fill(0.0f);
}

struct ReferenceRecord {
  int number;
  long line;      // its line in the file
  size_t counts;  // offset of its 176 counts in the count store
};

// A field that did not convert in a part of a record that only the assembly scan reads: the run
// ends when the scan reaches the record, and not at all if it never does.
struct Unread {
  long line;
  std::string message;
};

}  // namespace

void STP60(State& s) {
  const std::string name = file_name(s.files.FSTP60);
  if (!platform::file_exists(s.dir, name)) s.con.stop({{"FILE", s.files.FSTP60, "NOT PRESENT"}, {"ABNORMAL STOP"}});
  InputFile in(s.dir, name);
  OutputFile tem(s.dir, "STP60.TEM");

  // One read of the file: every record's reference number and counts. NUMREC counts the records
  // of each number within the first 99999 records; the counting reads nothing but their numbers.
  Table<int, 1> NUMREC{"NUMREC", {{{0, kMaxReference}}}};
  int MAXREC = 0;
  std::vector<ReferenceRecord> records;
  std::vector<int32_t> store;
  std::vector<Unread> unread;  // in line order
  std::string line;
  Record rec;
  long n = 0;
  while (in.next_line(line)) {
    ++n;
    const bool counted = n <= kMaxCountedRecords;
    int number;
    try {
      const bool digit = line.size() >= 30 && CHKFLAG(line[29]);
      parse_record(digit ? kRefRight : kRefLeft, line, rec, in.where());
      number = rec.i(0);
    } catch (const Diagnostic& d) {
      if (counted) throw;
      unread.push_back({n, d.what()});
      continue;
    }
    const size_t at = store.size();
    try {
      parse_record(kCountsLayout, line, rec, in.where());
      for (int k = 0; k < kCounts; ++k) store.push_back(rec.i(k));
    } catch (const Diagnostic& d) {
      store.resize(at + kCounts, 0);
      unread.push_back({n, d.what()});
    }
    if (number > kIgnoredAbove || (!counted && (number < 0 || number > kMaxReference))) {
      store.resize(at);  // never asked for: beyond the table, or beyond the counted records
      continue;
    }
    if (counted) {
      NUMREC(number) += 1;
      MAXREC = std::max(MAXREC, number);
    }
    records.push_back({number, n, at});
  }

  // The records of each reference number in file order.
  std::vector<std::vector<size_t>> positions(static_cast<size_t>(MAXREC) + 1);
  for (size_t p = 0; p < records.size(); ++p)
    if (records[p].number <= MAXREC) positions[records[p].number].push_back(p);

  // Assembly. Reference numbers are taken in increasing order; the records of a number are
  // added in the order a cyclic scan of the file meets them, starting after the last record
  // taken for the previous number. The single-precision sums depend on that order.
  static const auto cells = count_cells();
  Counts c;
  int IREF = 0;
  size_t scan = 0;  // position of the next record the scan would read
  long next = 1;    // the line it would read
  // The scan reads every line from where it stands up to the record it takes, going round from
  // the end of the file to its start (the lines before its position it has read already); a
  // field there that did not convert ends the run.
  auto reach = [&](long taken) {
    auto from = std::lower_bound(unread.begin(), unread.end(), next,
                                 [](const Unread& u, long line) { return u.line < line; });
    if (from != unread.end() && (taken < next || from->line <= taken)) throw Diagnostic(from->message);
    next = taken + 1;
  };
  for (;;) {
    if (NUMREC(IREF) == 0) {
      WRIT(c, IREF, tem);
      if (IREF > MAXREC) break;
      continue;
    }
    const auto& list = positions[IREF];
    size_t first = static_cast<size_t>(std::lower_bound(list.begin(), list.end(), scan) - list.begin());
    for (int t = 0; t < NUMREC(IREF); ++t) {
      size_t p = list[(first + static_cast<size_t>(t)) % list.size()];
      reach(records[p].line);
      const int32_t* counts = &store[records[p].counts];
      for (int k = 1; k <= kCounts; ++k) {
        const CountCell& cell = cells[k];
        if (cell.worker == 0) continue;
        float v = static_cast<float>(counts[k - 1]);
        c.CNTW(cell.worker, cell.children) += v;
        c.CNTP(cell.person, cell.children) += v;
      }
      scan = p + 1;
    }
    NUMREC(IREF) = 0;
  }
  tem.close();
}

}  // namespace mirab65
