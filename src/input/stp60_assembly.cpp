// The assembly order of the reference-zone file's records, the second read of the numbers whose
// order is not the file's, and the STP60.TEM records that come of the sums.
#include <algorithm>

#include "input/stp60_parts.h"

namespace mirab65::reference_file {

namespace {

// Turns the sums of reference zone IREF into percentages and keeps its STP60.TEM record when it
// has households.
void take_reference_zone(const Sums& c, int IREF, std::vector<WorkFiles::Seed>& seeds) {
  float total[4] = {0, 0, 0, 0};
  for (int k = 0; k <= 1; ++k) {
    for (int j = 1; j <= kWorkerCells; ++j) total[k] += c.w(k, j);
    for (int j = 1; j <= kPersonCells; ++j) total[2 + k] += c.p(k, j);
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
  for (int j = 1; j <= kWorkerCells; ++j) put(c.w(0, j), total[0]);
  for (int j = 1; j <= kWorkerCells; ++j) put(c.w(1, j), total[1]);
  for (int j = 1; j <= kPersonCells; ++j) put(c.p(0, j), total[2]);
  for (int j = 1; j <= kPersonCells; ++j) put(c.p(1, j), total[3]);
  if (!(sum > 0.0f)) seeds.pop_back();
}

}  // namespace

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

}  // namespace mirab65::reference_file
