// The first read of the reference-zone file: each record's reference number, the sums of its
// counts by number in file order, and what the input checker asks of each line.
#include <algorithm>
#include <cstring>
#include <string>

#include "input/input.h"
#include "input/stp60_parts.h"

namespace mirab65::reference_file {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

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

}  // namespace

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

bool read_counts(std::string_view line, const InputFile& in, Record& rec, NonZeroCounts& counts,
                 std::optional<Diagnostic>& error) {
  return read_plain_reference_counts(line, counts) || read_counts_in_full(line, in, rec, counts, error);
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

}  // namespace mirab65::reference_file
