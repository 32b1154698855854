// The reference-zone household file condensed into STP60.TEM: for every reference zone, the
// percentage distribution of its households over the worker cells and person cells of each
// children class.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "input/input.h"
#include "input/reference_counts.h"
#include "platform/platform.h"
#include "record/input_file.h"
#include "record/read.h"
#include "record/sink.h"
#include "model/state.h"

namespace mirab65 {

const Layout layouts::reference_right("26X,I4");  // column 30 holds a digit: number in columns 27-30
const Layout layouts::reference_left("25X,I4");   // otherwise: number in columns 26-29
const Layout layouts::reference_counts("30X,176I10");

namespace {

constexpr int kMaxReference = 4000;   // valid reference numbers are 0-4000
constexpr int kIgnoredAbove = 9000;   // records numbered above this are not part of the table
constexpr long kMaxCountedRecords = 99999;
constexpr int kCounts = 176;

const Layout kTem("I5,56F6.2");
const char* const kTemName = "STP60.TEM";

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

bool is_digit(char c) { return c >= '0' && c <= '9'; }

struct ReferenceRecord {
  int number;
  long line;  // its line in the file
};

// A field that did not convert in a part of a record that only the assembly scan reads: the run
// ends when the scan reaches the record, and not at all if it never does.
struct Unread {
  long line;
  Diagnostic fault;  // what the record reader found, with its file and line
};

// The 56 household counts of one reference number being summed, in one row of floats:
// CNTW(1..12, c) at 13c + 1.., CNTP(1..16, c) at 26 + 17c + 1.. for children class c.
struct Sums {
  static int w_at(int c, int j) { return 13 * c + j; }
  static int p_at(int c, int j) { return 26 + 17 * c + j; }
  float w(int c, int j) const { return v[w_at(c, j)]; }
  float p(int c, int j) const { return v[p_at(c, j)]; }
  float v[60];
};
// Sums start at zero (zeroed memory for the table of all reference numbers).
using SumsTable = std::vector<Sums, ZeroedAllocator<Sums>>;

// Turns the sums of reference zone IREF into percentages and keeps its STP60.TEM record when it
// has households.
void take_reference_zone(const Sums& c, int IREF, std::vector<WorkFiles::Seed>& seeds) {
  float total[4] = {0, 0, 0, 0};
  for (int k = 0; k <= 1; ++k) {
    for (int j = 1; j <= 12; ++j) total[k] += c.w(k, j);
    for (int j = 1; j <= 16; ++j) total[2 + k] += c.p(k, j);
  }
  for (float& t : total)
    if (t == 0.0f) t = 1.0f;
  WorkFiles::Seed& seed = seeds.emplace_back(WorkFiles::Seed{IREF, {}, {}});
  size_t n = 0;
  float sum = 0;
  auto put = [&](float count, float group_total) {
    float tem = count * 100.0f / group_total;
    sum += tem;
    seed.tem[n++] = tem;
  };
  for (int j = 1; j <= 12; ++j) put(c.w(0, j), total[0]);
  for (int j = 1; j <= 12; ++j) put(c.w(1, j), total[1]);
  for (int j = 1; j <= 16; ++j) put(c.p(0, j), total[2]);
  for (int j = 1; j <= 16; ++j) put(c.p(1, j), total[3]);
  if (!(sum > 0.0f)) seeds.pop_back();
}

// Where each count of a record is added among the floats of `Sums`: its worker cell and its
// person cell. A count that holds no cell goes to v[0], which no sum uses, twice.
struct CountPlace {
  uint16_t worker;  // offset of CNTW(worker, children) in Sums
  uint16_t person;  // offset of CNTP(person, children) in Sums
};
using CountPlaces = std::array<CountPlace, kCounts>;

CountPlaces count_places(const std::array<CountCell, kCounts + 1>& cells) {
  CountPlaces places{};
  for (int k = 1; k <= kCounts; ++k) {
    const CountCell& cell = cells[k];
    if (cell.worker == 0) continue;
    places[static_cast<size_t>(k - 1)] = {static_cast<uint16_t>(Sums::w_at(cell.children, cell.worker)),
                                          static_cast<uint16_t>(Sums::p_at(cell.children, cell.person))};
  }
  return places;
}

// Adds the counts of one record to its cells, in column order, each to its worker cell and then
// its person cell. Only the counts that are not 0 are given: a 0 changes no sum (the sums are
// never -0).
void add_record(const CountPlaces& places, const uint8_t* field, const int32_t* value, int n, Sums& sums) {
  for (int i = 0; i < n; ++i) {
    const CountPlace t = places[field[i]];
    const float v = static_cast<float>(value[i]);
    sums.v[t.worker] += v;
    sums.v[t.person] += v;
  }
}
void add_record(const CountPlaces& places, const NonZeroCounts& counts, Sums& sums) {
  add_record(places, counts.field, counts.value, counts.n, sums);
}

// The counts of a record through the record reader, which names any error (there are then no
// counts).
bool read_counts_in_full(std::string_view line, const InputFile& in, Record& rec, NonZeroCounts& counts,
                         std::optional<Diagnostic>& error) {
  counts.n = 0;
  try {
    parse_record(layouts::reference_counts, line, rec, in.where());
  } catch (const Diagnostic& d) {
    error = d;
    return false;
  }
  for (int k = 0; k < kCounts; ++k)
    if (const int32_t v = rec.i(static_cast<size_t>(k)); v != 0) {
      counts.field[counts.n] = static_cast<uint8_t>(k);
      counts.value[counts.n++] = v;
    }
  return true;
}

// The counts of a record: the usual right-aligned numbers directly, anything else in full.
bool read_counts(std::string_view line, const InputFile& in, Record& rec, NonZeroCounts& counts,
                 std::optional<Diagnostic>& error) {
  return read_plain_reference_counts(line, counts) || read_counts_in_full(line, in, rec, counts, error);
}

// What the first read of the file finds: every record's reference number, and for every
// reference number the sums of its records' counts in file order. NUMREC counts the records of
// each number within the first 99999 records; the counting reads nothing but their numbers.
struct FirstRead {
  Table<int, 1> NUMREC{"NUMREC", {{{0, kMaxReference}}}};
  int MAXREC = 0;
  std::vector<ReferenceRecord> records;
  std::vector<Unread> unread;  // in line order
  SumsTable in_file_order = SumsTable(kMaxReference + 1);
};

// What the input checker asks of a line, kept for it (see model/reference_read.h): for a line of
// the expected form its number, whether it holds households and whether its last count runs on;
// any other line as it is.
void keep_line(ReferenceRead& r, long n, std::string_view line, int number, bool plain, bool households) {
  constexpr size_t kWidth = 30 + 10 * size_t{kCounts};
  ReferenceRead::Line kept;
  const bool tab = std::memchr(line.data(), '\t', std::min<size_t>(30, line.size())) != nullptr ||
                   (line.size() > kWidth && std::memchr(line.data() + kWidth, '\t', line.size() - kWidth) != nullptr);
  if (!plain || tab) {
    r.otherwise.emplace(n, std::string(line));
    r.lines.push_back(kept);
    return;
  }
  kept.number = number;
  kept.households = households;
  kept.runs_on = line.size() > kWidth && is_digit(line[kWidth]) && is_digit(line[kWidth - 1]);
  r.lines.push_back(kept);
}

void first_read(InputFile& in, const CountPlaces& places, FirstRead& f, ReferenceRead* kept) {
  std::string_view line;
  std::optional<Diagnostic> error;
  Record rec;
  NonZeroCounts counts;
  long n = 0;
  while (in.next_line(line)) {
    ++n;
    const bool counted = n <= kMaxCountedRecords;
    int32_t number;
    const bool digit = line.size() >= 30 && is_digit(line[29]);
    // The usual number directly; anything else through the record reader, which names any error.
    if (!read_plain_int_fields(line, digit ? 26 : 25, 4, 1, &number)) {
      try {
        parse_record(digit ? layouts::reference_right : layouts::reference_left, line, rec, in.where());
        number = rec.i(0);
      } catch (const Diagnostic& d) {
        if (counted) throw;
        if (kept) keep_line(*kept, n, line, 0, false, false);
        f.unread.push_back({n, d});
        continue;
      }
    }
    const bool plain = read_plain_reference_counts(line, counts);
    if (!plain && !read_counts_in_full(line, in, rec, counts, error)) f.unread.push_back({n, *error});
    if (kept) keep_line(*kept, n, line, number, plain, counts.n != 0);
    if (number > kIgnoredAbove || (!counted && (number < 0 || number > kMaxReference))) {
      continue;  // never asked for: beyond the table, or beyond the counted records
    }
    if (counted) {
      in.for_record([&] { f.NUMREC(number) += 1; });
      f.MAXREC = std::max(f.MAXREC, number);
    }
    f.records.push_back({number, n});
    add_record(places, counts, f.in_file_order[static_cast<size_t>(number)]);
  }
}

// Assembly order. Reference numbers are taken in increasing order; the records of a number are
// added in the order a cyclic scan of the file meets them, starting after the last record taken
// for the previous number. The single-precision sums depend on that order. Where it is the file
// order of all the number's records (always so in a file sorted by reference number) the sums of
// the first read stand; the other numbers are summed again from a second read.
//
// The records of reference number r are positions[start[r]] up to positions[start[r + 1]] in file
// order; those it takes are order[start[r]] onwards, NUMREC(r) of them (never more than it has).
struct Assembly {
  std::vector<size_t> start;   // by reference number, and one past the last
  std::vector<size_t> order;   // positions in f.records, in the order taken
  std::vector<char> again;     // by reference number: 1 when summed again
  bool second_read = false;

  std::span<const size_t> taken(const FirstRead& f, int IREF) const {
    return {order.data() + start[static_cast<size_t>(IREF)], static_cast<size_t>(f.NUMREC(IREF))};
  }
};

Assembly assembly_order(const FirstRead& f) {
  const size_t numbers = static_cast<size_t>(f.MAXREC) + 1;
  Assembly a;
  // The records of each reference number in file order, by counting: where each number's list
  // starts, then each record in its place.
  a.start.assign(numbers + 1, 0);
  for (const ReferenceRecord& r : f.records)
    if (r.number <= f.MAXREC) ++a.start[static_cast<size_t>(r.number) + 1];
  for (size_t r = 0; r < numbers; ++r) a.start[r + 1] += a.start[r];
  std::vector<size_t> positions(a.start[numbers]);
  {
    std::vector<size_t> fill(a.start.begin(), a.start.end() - 1);
    for (size_t p = 0; p < f.records.size(); ++p)
      if (f.records[p].number <= f.MAXREC) positions[fill[static_cast<size_t>(f.records[p].number)]++] = p;
  }

  a.order.resize(positions.size());
  a.again.assign(numbers, 0);
  size_t scan = 0;  // position of the next record the scan would read
  for (int IREF = 0; IREF <= f.MAXREC; ++IREF) {
    const size_t count = static_cast<size_t>(f.NUMREC(IREF));
    if (count == 0) continue;
    const size_t* list = positions.data() + a.start[static_cast<size_t>(IREF)];
    const size_t size = a.start[static_cast<size_t>(IREF) + 1] - a.start[static_cast<size_t>(IREF)];
    size_t* taken = a.order.data() + a.start[static_cast<size_t>(IREF)];
    // The first record at or after the scan's position, or the number's first record when the
    // scan has passed them all.
    size_t first = static_cast<size_t>(std::lower_bound(list, list + size, scan) - list);
    if (first == size) first = 0;
    for (size_t t = 0, k = first; t < count; ++t, k = k + 1 == size ? 0 : k + 1) taken[t] = list[k];
    scan = taken[count - 1] + 1;
    // Taken as the file holds them only when it starts at the first and takes them all.
    if (first != 0 || count != size) a.again[static_cast<size_t>(IREF)] = a.second_read = true;
  }
  return a;
}

// The sums of the reference numbers summed again, in assembly order, from a second read of the
// file.
SumsTable second_read(InputFile& in, const CountPlaces& places, const FirstRead& f, const Assembly& a) {
  // The records to be summed again, in file order.
  std::vector<size_t> wanted;
  for (size_t p = 0; p < f.records.size(); ++p)
    if (f.records[p].number <= f.MAXREC && a.again[static_cast<size_t>(f.records[p].number)]) wanted.push_back(p);
  // Their counts that are not 0, one record after another: record w's from begin[w].
  std::vector<uint8_t> fields;
  std::vector<int32_t> values;
  std::vector<size_t> begin(wanted.size() + 1, 0);
  std::vector<size_t> slot(f.records.size(), 0);
  std::string_view line;
  std::optional<Diagnostic> error;
  Record rec;
  NonZeroCounts counts;
  in.rewind();
  long n = 0;
  size_t w = 0;
  while (w < wanted.size() && in.next_line(line)) {
    if (++n != f.records[wanted[w]].line) continue;
    read_counts(line, in, rec, counts, error);  // an error ends the run when the scan reaches it
    fields.insert(fields.end(), counts.field, counts.field + counts.n);
    values.insert(values.end(), counts.value, counts.value + counts.n);
    slot[wanted[w]] = w;
    begin[++w] = fields.size();
  }
  for (; w < wanted.size(); ++w) begin[w + 1] = fields.size();
  SumsTable in_scan_order(static_cast<size_t>(f.MAXREC) + 1);
  for (int IREF = 0; IREF <= f.MAXREC; ++IREF) {
    if (!a.again[static_cast<size_t>(IREF)]) continue;
    for (size_t p : a.taken(f, IREF)) {
      const size_t from = begin[slot[p]];
      add_record(places, fields.data() + from, values.data() + from, static_cast<int>(begin[slot[p] + 1] - from),
                 in_scan_order[static_cast<size_t>(IREF)]);
    }
  }
  return in_scan_order;
}

// The scan in assembly order, and one STP60.TEM record per reference number with households, in
// increasing order. The scan reads every line from where it stands up to the record it takes,
// going round from the end of the file to its start (the lines before its position it has read
// already); a field there that did not convert ends the run.
void write_seeds(const FirstRead& f, const Assembly& a, const SumsTable& in_scan_order,
                 std::vector<WorkFiles::Seed>& seeds) {
  long next = 1;  // the line the scan would read
  auto reach = [&](long taken) {
    auto from = std::lower_bound(f.unread.begin(), f.unread.end(), next,
                                 [](const Unread& u, long l) { return u.line < l; });
    if (from != f.unread.end() && (taken < next || from->line <= taken)) throw from->fault;
    next = taken + 1;
  };
  seeds.reserve(static_cast<size_t>(f.MAXREC) + 1);
  for (int IREF = 0; IREF <= f.MAXREC; ++IREF) {
    // A number without records has no households: its percentages are all 0 and it keeps no
    // record.
    if (f.NUMREC(IREF) == 0) continue;
    if (!f.unread.empty())
      for (size_t p : a.taken(f, IREF)) reach(f.records[p].line);
    const Sums& sums = a.again[static_cast<size_t>(IREF)] ? in_scan_order[static_cast<size_t>(IREF)]
                                                         : f.in_file_order[static_cast<size_t>(IREF)];
    take_reference_zone(sums, IREF, seeds);
  }
}

}  // namespace

void STP60(State& s) {
  const std::string name = file_name(s.files.FSTP60);
  if (!platform::file_exists(s.dir, name)) s.con.stop({{"FILE", s.files.FSTP60, "NOT PRESENT"}, {"ABNORMAL STOP"}});
  InputFile in(s.dir, name);
  // The work file is made now and its records are kept in memory for the stratification; they
  // are written only when the run stops before the stratification has removed the file.
  OutputFile(s.dir, kTemName).close();
  WorkFiles& work = s.work;
  work.seeds.clear();
  work.seeds_held = true;
  static const CountPlaces places = count_places(count_cells());

  // The checker beside the run takes this reading of the file in place of one of its own; where
  // the reading stops short, it reads the file itself.
  std::shared_ptr<ReferenceRead> kept;
  ReferenceHandoff* handoff = s.reference_handoff && s.reference_handoff->wants(name) ? s.reference_handoff : nullptr;
  if (handoff) kept = std::make_shared<ReferenceRead>();
  FirstRead f;
  try {
    first_read(in, places, f, kept.get());
  } catch (...) {
    if (handoff) handoff->give(nullptr);
    throw;
  }
  if (handoff) {
    kept->complete = true;
    handoff->give(std::move(kept));
  }
  const Assembly a = assembly_order(f);
  const SumsTable in_scan_order = a.second_read ? second_read(in, places, f, a) : SumsTable();
  write_seeds(f, a, in_scan_order, work.seeds);
  // A percentage whose field would not read back as a plain number (asterisks) is met by the
  // stratification's read of the file, as the file holds it.
  for (WorkFiles::Seed& seed : work.seeds)
    if (!real_fields_read_back(seed.tem, 6, 2, seed.read.data())) {
      write_held_seeds(s);
      work.seeds_held = false;
      work.seeds.clear();
      return;
    }
}

void write_held_seeds(const State& s) {
  if (!s.work.seeds_held) return;
  OutputFile tem(s.dir, kTemName);
  std::vector<Value> values;
  values.reserve(57);
  for (const WorkFiles::Seed& seed : s.work.seeds) {
    values.clear();
    values.emplace_back(seed.zone);
    for (float t : seed.tem) values.emplace_back(t);
    tem.write(kTem, values);
  }
  tem.close();
}

}  // namespace mirab65
