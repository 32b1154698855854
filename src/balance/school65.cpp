// Public school trips: each public school attracts its enrollment times a trips-per-student rate,
// spread over the zones of its district in proportion to their HBSCH productions.
#include <cmath>

#include "run.h"

namespace mirab65 {

namespace {

constexpr int kSlots = 500;    // schools per type
constexpr int kEntries = 500;  // zones per school
constexpr size_t kSchoolLine = 100;

// School file, as this step reads it: zone, designated school zone of each type, enrollment of
// the zone's own school of each type, the zone's trips per student of each type.
const Layout kSchool("I4,3I6,3I6,12X,3F6.0");
// Production file: zone, record number, HBSCH productions.
const Layout kProduction("2X,I5,I2,22X,I7");
const Layout kTrip("2I5,I3,I7");
const Layout kAssignedElsewhere("' TAZ ',I4,' HAS A PUBLIC SCHOOL of TYPE ',I2,' BUT IS ASSIGNED TO ANOTHER ZONE'");

struct Production {
  int zone, hbsch;
};

// The next record 1 of the production file; false at its end.
bool next_production(InputFile& prods, Production& out) {
  Record rec;
  while (prods.read(kProduction, rec)) {
    if (rec.i(1) != 1) continue;
    out = {rec.i(0), rec.i(2)};
    return true;
  }
  return false;
}

class SchoolStep {
 public:
  SchoolStep(State& s, OutputFile& err) : s_(s), sc_(s.school), err_(err) {}

  void run(InputFile& school, InputFile& prods, OutputFile& trips) {
    clear();
    build_slots(school, prods);
    school.close();
    prods.rewind();
    distribute(prods, trips);
    if (failed_) {
      s_.con.say({"ABNORMAL STOP"});
      s_.con.say({"ERRORS LISTED IN ", file_name(s_.files.FSCHERR), " - CORRECT AND RERUN"});
    }
    err_.say({" **** used SCHOOL65 routine with larger arrays"});
    trips.close();
    err_.close();
  }

 private:
  void clear() {
    sc_.SCHTAZ.fill(0);
    sc_.SCHROLL.fill(0);
    sc_.SCHTOT.fill(0);
    sc_.SCHALLOC.fill(0);
    sc_.TROLL.fill(0);
    sc_.D.fill(0);
    s_.run.SCHENR = 0;
    no_school_.fill(0);
    failed_ = false;
  }

  void error_line(const char* text) {
    err_.say({text});
    failed_ = true;
  }

  // Both the console and the error file.
  void report(const FreeLine& line) {
    s_.con.say(line);
    err_.say(line);
    failed_ = true;
  }

  // First pass: the slot lists of schools and the zones assigned to them.
  void build_slots(InputFile& school, InputFile& prods) {
    std::string line;
    Record rec;
    while (school.next_line(line)) {
      std::string text = line.substr(0, std::min(line.size(), kSchoolLine));
      if (trim_right(text).size() < 3) continue;
      parse_record(kSchool, text, rec, school.where());
      int DESG[4], ROLL[4];
      float TPSTUD[4];
      for (int t = 1; t <= 3; ++t) {
        DESG[t] = rec.i(t);
        ROLL[t] = rec.i(3 + t);
        TPSTUD[t] = rec.f(6 + t);
      }
      const int a = s_.zones.AT(rec.i(0));
      for (int t = 1; t <= 3; ++t)
        if (TPSTUD[t] <= 0.01f) TPSTUD[t] = s_.rates.ARATE(4, 5, a);  // the regional rate
      for (int t = 1; t <= 3; ++t) add_int(sc_.TROLL(t), ROLL[t], "TROLL");
      add_int(s_.run.SCHENR, static_cast<long long>(ROLL[1]) + ROLL[2] + ROLL[3], "SCHENR");
      for (int t = 1; t <= 3; ++t) ROLL[t] = whole(static_cast<float>(ROLL[t]) * TPSTUD[t], "a school's trips");

      Production p{};
      if (!next_production(prods, p)) return;
      for (int t = 1; t <= 3; ++t) {
        if (ROLL[t] != 0) register_school(t, p.zone, ROLL[t]);
        // A designated school of 0: the zone has no public school of this type.
        if (DESG[t] != 0) assign_zone(t, DESG[t], p);
        else no_school_(p.zone, t) = 1;
      }
    }
  }

  // The zone's own school of type t.
  void register_school(int t, int Z, int trips) {
    for (int s = 1; s <= kSlots; ++s) {
      int& taz = sc_.SCHTAZ(t, s);
      if (taz == Z || taz == 0) {
        if (taz == 0) taz = Z;
        sc_.SCHROLL(t, s) = trips;
        return;
      }
    }
    error_line(" Do 650 reached num school limit");
  }

  // The zone joins the district of its designated school of type t.
  void assign_zone(int t, int school, const Production& p) {
    for (int s = 1; s <= kSlots; ++s) {
      int& taz = sc_.SCHTAZ(t, s);
      if (taz == 0) {
        taz = school;
        sc_.SCHALLOC(t, s, 1) = p.zone;
        sc_.SCHTOT(t, s) = p.hbsch;
        return;
      }
      if (taz != school) continue;
      for (int k = 1; k <= kEntries; ++k) {
        if (sc_.SCHALLOC(t, s, k) == 0) {
          sc_.SCHALLOC(t, s, k) = p.zone;
          add_int(sc_.SCHTOT(t, s), p.hbsch, "SCHTOT");
          return;
        }
      }
      // The school's list is full: the following slots are searched as if this one held
      // another school.
      error_line(" Do 325 reached num school limit");
    }
    error_line(" Do 250 reached num school limit");
  }

  // The slot of the school to which zone Z belongs for type t; 0 when there is none.
  int find_school(int t, int Z) {
    for (int s = 1; s <= kSlots; ++s) {
      if (sc_.SCHTAZ(t, s) == 0) {
        report({"ALLOC NOT FOUND FOR ", short_item(Z), t, s, 1});
        if (s > 1) sc_.SCHTAZ(t, s) = sc_.SCHTAZ(t, s - 1);
        return 0;
      }
      for (int k = 1; k <= kEntries; ++k) {
        int entry = sc_.SCHALLOC(t, s, k);
        if (entry == 0) break;
        if (entry == Z) return s;
        if (k == kEntries) error_line(" Do 2400 reached num school limit");
      }
    }
    err_.say({"INSIDE 4074"});
    return 0;
  }

  // Second pass: the trips of every internal zone to the school of its district.
  void distribute(InputFile& prods, OutputFile& trips) {
    Production p{};
    while (next_production(prods, p)) {
      if (p.zone > s_.alt.ZONESI) break;  // the first external station
      bool computed[4] = {false, false, false, false};
      for (int t = 1; t <= 3; ++t) {
        if (no_school_(p.zone, t)) continue;
        int s = find_school(t, p.zone);
        if (s == 0) continue;
        const int taz = sc_.SCHTAZ(t, s);
        if (sc_.SCHROLL(t, s) == 0) {
          report({"ENROLL 0 FOR SCHTAZ = ", short_item(taz)});
          sc_.SCHROLL(t, s) = 100;
        } else if (sc_.SCHTOT(t, s) == 0) {
          report({"TOTAL PRODUCTIONS FOR SCHOOL TAZ ", short_item(taz), " = 0"});
          sc_.SCHTOT(t, s) = 100;
          s_.con.write(kAssignedElsewhere, {taz, t});
          err_.write(kAssignedElsewhere, {taz, t});
        } else {
          sc_.P(t) = static_cast<float>(p.hbsch) * static_cast<float>(sc_.SCHROLL(t, s)) /
                     static_cast<float>(sc_.SCHTOT(t, s));
          sc_.D(t) = taz;
          computed[t] = true;
        }
      }
      // A type whose trips were not computed for this zone gets no record.
      for (int t = 1; t <= 3; ++t) {
        if (!computed[t] || std::trunc(sc_.P(t)) == 0.0f) continue;
        trips.write(kTrip, {p.zone, sc_.D(t), 1, whole(sc_.P(t) + 0.5f, "a zone's school trips")});
      }
    }
  }

  State& s_;
  SchoolTables& sc_;
  OutputFile& err_;
  Table<char, 2> no_school_{"DESG", {{{1, 5000}, {1, 3}}}};
  bool failed_ = false;
};

}  // namespace

void SCHOOL65(State& s) {
  // Both inputs must exist before the trip table and the error file are replaced.
  InputFile school(s.dir, file_name(s.files.FSCHOOL));
  InputFile prods(s.dir, file_name(s.files.FPRODS));
  OutputFile trips(s.dir, file_name(s.files.FPBSCH));
  OutputFile err(s.dir, file_name(s.files.FSCHERR));
  SchoolStep(s, err).run(school, prods, trips);
}

}  // namespace mirab65
