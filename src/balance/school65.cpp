// Public school trips: each public school attracts its enrollment times a trips-per-student rate,
// spread over the zones of its district in proportion to their HBSCH productions.
#include <cmath>
#include <unordered_map>
#include <vector>

#include "balance/balance.h"
#include "record/input_file.h"
#include "record/read.h"
#include "record/sink.h"
#include "record/text.h"
#include "model/state.h"

namespace mirab65 {

// School file, as this step reads it: zone, designated school zone of each type, enrollment of
// the zone's own school of each type, the zone's trips per student of each type.
const Layout layouts::school_district("I4,3I6,3I6,12X,3F6.0");

namespace {

constexpr int kSlots = 500;    // schools per type
constexpr int kEntries = 500;  // zones per school
constexpr size_t kSchoolLine = 100;

// Production file: zone, record number, HBSCH productions.
const Layout kProduction("2X,I5,I2,22X,I7");
const Layout kTrip("2I5,I3,I7");
const Layout kAssignedElsewhere("' TAZ ',I4,' HAS A PUBLIC SCHOOL of TYPE ',I2,' BUT IS ASSIGNED TO ANOTHER ZONE'");

struct Production {
  int zone, hbsch;
};

// The line of kAssignedElsewhere, as the error file holds it.
std::string assigned_elsewhere(int taz, int t) {
  struct Capture : LineSink {
    std::string text;
    void line(std::string_view l) override { text = l; }
  } capture;
  capture.write(kAssignedElsewhere, {taz, t});
  return capture.text;
}

// The first records of the production file: from the file, or as the balancing step held them
// when it wrote the file.
class Productions {
 public:
  Productions(InputFile& file, const WorkFiles& work) : file_(file), work_(work), held_(work.productions_held) {}

  // The next record 1; false at the end of the file.
  bool next(Production& out) {
    if (held_) {
      if (next_ == work_.productions.size()) return false;
      const WorkFiles::Production& p = work_.productions[next_++];
      out = {p.zone, p.hbsch};
      return true;
    }
    while (file_.read(kProduction, rec_)) {
      if (rec_.i(1) != 1) continue;
      out = {rec_.i(0), rec_.i(2)};
      return true;
    }
    return false;
  }

  void rewind() {
    if (held_) next_ = 0;
    else file_.rewind();
  }

 private:
  InputFile& file_;
  const WorkFiles& work_;
  bool held_;
  size_t next_ = 0;
  Record rec_;
};

// Where the searches of the slot lists of one school type end, kept beside the tables so that a
// search costs no scan of 500 slots of 500 entries. The slots in use are always the first ones
// (a search takes the first slot that is free or holds the school), and a slot's entries are
// filled from the front, so a slot list is described by the first free slot, the slots each
// school holds in slot order, and the number of entries taken in each slot.
struct SlotIndex {
  int first_free = 1;
  std::unordered_map<int, std::vector<int>> slots;  // school zone -> its slots in increasing order
  int taken[501] = {};                              // entries taken in each slot
};

// The first slot whose entries hold each zone (0: none): zone numbers of the region's range in a
// plain table, any other number in a map.
class FirstSlots {
 public:
  void clear() {
    dense_.assign(MAXZONES + 1, 0);
    other_.clear();
  }
  // Keeps the first slot given for a zone.
  void add(int zone, int slot) {
    if (zone >= 0 && zone <= MAXZONES) {
      int& held = dense_[static_cast<size_t>(zone)];
      if (held == 0) held = slot;
    } else {
      other_.emplace(zone, slot);
    }
  }
  int find(int zone) const {
    if (zone >= 0 && zone <= MAXZONES) return dense_[static_cast<size_t>(zone)];
    auto found = other_.find(zone);
    return found != other_.end() ? found->second : 0;
  }

 private:
  std::vector<int> dense_;
  std::unordered_map<int, int> other_;
};

// What the school step reads: the area types and the regional school rate of the alternative,
// its internal zones, and the name of its error file for the console's message.
struct SchoolInputs {
  const ZoneTables& zones;
  const RateTables& rates;
  int ZONESI;
  const std::string& FSCHERR;
};

class SchoolStep {
 public:
  SchoolStep(const SchoolInputs& in, SchoolTables& sc, SchoolValues& values, OutputFile& err, LineSink& con)
      : in_(in), sc_(sc), values_(values), err_(err), con_(con) {}

  void run(InputFile& school, Productions& prods, OutputFile& trips) {
    clear();
    build_slots(school, prods);
    school.close();
    prods.rewind();
    distribute(prods, trips);
    if (failed_) {
      con_.say({"ABNORMAL STOP"});
      con_.say({"ERRORS LISTED IN ", file_name(in_.FSCHERR), " - CORRECT AND RERUN"});
    }
    err_.say({" **** used SCHOOL65 routine with larger arrays"});
    trips.close();
    err_.close();
  }

 private:
  void clear() {
    // Entries are only ever written in the slots that hold a school zone, so only those are
    // cleared: the large entry table is not written through at every alternative.
    for (int t = 1; t <= 3; ++t)
      for (int s = 1; s <= kSlots; ++s)
        if (sc_.SCHTAZ(t, s) != 0)
          for (int k = 1; k <= kEntries; ++k) sc_.SCHALLOC(t, s, k) = 0;
    sc_.SCHTAZ.fill(0);
    sc_.SCHROLL.fill(0);
    sc_.SCHTOT.fill(0);
    sc_.TROLL.fill(0);
    sc_.TRIPS.clear();
    sc_.ERRORS.clear();
    values_.SCHENR = 0;
    no_school_.fill(0);
    failed_ = false;
    for (SlotIndex& x : index_) x = SlotIndex{};
  }

  // A line of the error file, kept with the zone and the school zone it concerns (0: none).
  void keep(std::string line, int zone, int school) {
    sc_.ERRORS.push_back({err_.name(), zone, school, std::move(line)});
    failed_ = true;
  }

  void error_line(const char* text, int zone, int school) {
    err_.say({text});
    keep(format_free({text}), zone, school);
  }

  // Both the console and the error file.
  void report(const FreeLine& line, int zone, int school) {
    con_.say(line);
    err_.say(line);
    keep(format_free(line), zone, school);
  }

  // First pass: the slot lists of schools and the zones assigned to them.
  void build_slots(InputFile& school, Productions& prods) {
    std::string line;
    Record rec;
    while (school.next_line(line)) {
      const std::string_view text = std::string_view(line).substr(0, std::min(line.size(), kSchoolLine));
      if (trim_right(text).size() < 3) continue;
      parse_record(layouts::school_district, text, rec, school.where());
      int DESG[4], ROLL[4];
      float TPSTUD[4];
      for (int t = 1; t <= 3; ++t) {
        DESG[t] = rec.i(t);
        ROLL[t] = rec.i(3 + t);
        TPSTUD[t] = rec.f(6 + t);
      }
      school.for_record([&] {
        const int a = in_.zones.AT(rec.i(0));
        for (int t = 1; t <= 3; ++t)
          if (TPSTUD[t] <= 0.01f) TPSTUD[t] = in_.rates.ARATE(4, 5, a);  // the regional rate
        for (int t = 1; t <= 3; ++t) add_int(sc_.TROLL(t), ROLL[t], "TROLL");
        add_int(values_.SCHENR, static_cast<long long>(ROLL[1]) + ROLL[2] + ROLL[3], "SCHENR");
        for (int t = 1; t <= 3; ++t) ROLL[t] = whole(static_cast<float>(ROLL[t]) * TPSTUD[t], "a school's trips");
      });

      Production p{};
      if (!prods.next(p)) return;
      for (int t = 1; t <= 3; ++t) {
        if (ROLL[t] != 0) register_school(t, p.zone, ROLL[t]);
        // A designated school of 0: the zone has no public school of this type.
        if (DESG[t] != 0) assign_zone(t, DESG[t], p);
        else no_school_(p.zone, t) = 1;
      }
    }
  }

  // A new slot for school zone `school`; false when all slots are taken.
  bool new_slot(int t, int school) {
    SlotIndex& x = index_[t];
    if (x.first_free > kSlots) return false;
    sc_.SCHTAZ(t, x.first_free) = school;
    x.slots[school].push_back(x.first_free);
    ++x.first_free;
    return true;
  }

  // The zone's own school of type t: the first slot that holds the school, else a free one.
  void register_school(int t, int Z, int trips) {
    SlotIndex& x = index_[t];
    if (Z == 0) {
      // A school zone of 0 reads as a free slot: the trips go to the first free slot, which
      // stays free.
      if (x.first_free > kSlots) error_line(" Do 650 reached num school limit", Z, Z);
      else sc_.SCHROLL(t, x.first_free) = trips;
      return;
    }
    auto held = x.slots.find(Z);
    int s = held != x.slots.end() ? held->second.front() : x.first_free;
    if (held == x.slots.end() && !new_slot(t, Z)) {
      error_line(" Do 650 reached num school limit", Z, Z);
      return;
    }
    sc_.SCHROLL(t, s) = trips;
  }

  // The zone joins the district of its designated school of type t: the first slot of the school
  // with a free entry; a school whose slots are all full takes a free slot.
  void assign_zone(int t, int school, const Production& p) {
    SlotIndex& x = index_[t];
    auto held = x.slots.find(school);
    if (held != x.slots.end()) {
      for (int s : held->second) {
        int& taken = x.taken[s];
        if (taken == kEntries) {
          // The school's list is full: the following slots are searched as if this one held
          // another school.
          error_line(" Do 325 reached num school limit", p.zone, school);
          continue;
        }
        sc_.SCHALLOC(t, s, taken + 1) = p.zone;
        if (p.zone != 0) ++taken;  // an entry of 0 stays free
        add_int(sc_.SCHTOT(t, s), p.hbsch, "SCHTOT");
        return;
      }
    }
    const int s = x.first_free;
    if (!new_slot(t, school)) {
      error_line(" Do 250 reached num school limit", p.zone, school);
      return;
    }
    sc_.SCHALLOC(t, s, 1) = p.zone;
    if (p.zone != 0) x.taken[s] = 1;
    sc_.SCHTOT(t, s) = p.hbsch;
  }

  // For the second pass: the first slot whose entries hold each zone, and how many full slots
  // come before each slot.
  void index_assigned_zones() {
    for (int t = 1; t <= 3; ++t) {
      SlotIndex& x = index_[t];
      first_slot_[t].clear();
      full_before_[t].assign(kSlots + 2, 0);
      for (int s = 1; s <= kSlots; ++s) {
        full_before_[t][static_cast<size_t>(s) + 1] = full_before_[t][static_cast<size_t>(s)] + (x.taken[s] == kEntries ? 1 : 0);
        for (int k = 1; k <= x.taken[s]; ++k) first_slot_[t].add(sc_.SCHALLOC(t, s, k), s);
      }
    }
  }

  // The slot of the school to which zone Z belongs for type t; 0 when there is none. The search
  // runs over the slots in order: every full slot it passes is listed, a free slot ends it.
  int find_school(int t, int Z) {
    SlotIndex& x = index_[t];
    const int found = first_slot_[t].find(Z);
    const int end = found != 0 ? found : x.first_free;
    for (int n = full_before_[t][static_cast<size_t>(std::min(end, kSlots + 1))]; n > 0; --n)
      error_line(" Do 2400 reached num school limit", Z, 0);
    if (found != 0) return found;
    if (x.first_free > kSlots) {
      err_.say({"INSIDE 4074"});
      sc_.ERRORS.push_back({err_.name(), Z, 0, format_free({"INSIDE 4074"})});
      return 0;
    }
    const int s = x.first_free;
    report({"ALLOC NOT FOUND FOR ", short_item(Z), t, s, 1}, Z, 0);
    // The free slot takes the school zone of the slot before it and no longer ends a search.
    if (s > 1) {
      sc_.SCHTAZ(t, s) = sc_.SCHTAZ(t, s - 1);
      ++x.first_free;
    }
    return 0;
  }

  // Second pass: the trips of every internal zone to the school of its district.
  void distribute(Productions& prods, OutputFile& trips) {
    index_assigned_zones();
    Production p{};
    while (prods.next(p)) {
      if (p.zone > in_.ZONESI) break;  // the first external station
      // The zone's public school trips and school zone by type, where computed.
      bool computed[4] = {false, false, false, false};
      float P[4] = {0, 0, 0, 0};
      int D[4] = {0, 0, 0, 0};
      for (int t = 1; t <= 3; ++t) {
        if (no_school_(p.zone, t)) continue;
        int s = find_school(t, p.zone);
        if (s == 0) continue;
        const int taz = sc_.SCHTAZ(t, s);
        if (sc_.SCHROLL(t, s) == 0) {
          report({"ENROLL 0 FOR SCHTAZ = ", short_item(taz)}, p.zone, taz);
          sc_.SCHROLL(t, s) = 100;
        } else if (sc_.SCHTOT(t, s) == 0) {
          report({"TOTAL PRODUCTIONS FOR SCHOOL TAZ ", short_item(taz), " = 0"}, p.zone, taz);
          sc_.SCHTOT(t, s) = 100;
          con_.write(kAssignedElsewhere, {taz, t});
          err_.write(kAssignedElsewhere, {taz, t});
          keep(assigned_elsewhere(taz, t), p.zone, taz);
        } else {
          P[t] = static_cast<float>(p.hbsch) * static_cast<float>(sc_.SCHROLL(t, s)) /
                     static_cast<float>(sc_.SCHTOT(t, s));
          D[t] = taz;
          computed[t] = true;
        }
      }
      // A type whose trips were not computed for this zone gets no record.
      for (int t = 1; t <= 3; ++t) {
        if (!computed[t] || std::trunc(P[t]) == 0.0f) continue;
        placing([&] { return "zone " + std::to_string(p.zone); },
                [&] {
                  const int whole_trips = whole(P[t] + 0.5f, "a zone's school trips");
                  trips.write(kTrip, {p.zone, D[t], 1, whole_trips});
                  sc_.TRIPS.push_back({p.zone, D[t], t, whole_trips});
                });
      }
    }
  }

  const SchoolInputs& in_;
  SchoolTables& sc_;
  SchoolValues& values_;
  OutputFile& err_;
  LineSink& con_;
  Table<char, 2> no_school_{"DESG", {{{1, MAXZONES}, {1, 3}}}};
  SlotIndex index_[4];
  FirstSlots first_slot_[4];
  std::vector<int> full_before_[4];
  bool failed_ = false;
};

}  // namespace

void SCHOOL65(State& s) {
  // Both inputs must exist before the trip table and the error file are replaced.
  InputFile school(s.dir, file_name(s.files.FSCHOOL));
  InputFile prods_file(s.dir, file_name(s.files.FPRODS));
  OutputFile trips(s.dir, file_name(s.files.FPBSCH));
  OutputFile err(s.dir, file_name(s.files.FSCHERR));
  Productions prods(prods_file, s.work);
  const SchoolInputs in{s.zones, s.rates, s.alt.ZONESI, s.files.FSCHERR};
  SchoolStep(in, s.school, s.school_values, err, s.con).run(school, prods, trips);
  s.work.productions_held = false;
  s.work.productions.clear();
}

}  // namespace mirab65
