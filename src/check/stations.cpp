// Checks of the external station file: its station records against the stations of the
// alternative.
#include <set>
#include <string>

#include "check/inputs.h"
#include "check/records.h"
#include "input/input.h"
#include "record/input_file.h"
#include "record/read.h"
#include "record/text.h"
#include "model/limits.h"

namespace mirab65::check {

namespace {
// This caps the number of station records, not their zone numbers: the 200th passes and the 201st
// ends the reading.
constexpr int kMaxStations = 200;
constexpr size_t kRecordWidth = 140;
// The listing carries columns 5-140 of a record as text; the production pass and the auto deck
// read their numbers.
const Layout kListed("4X,A136");
}  // namespace

// Each line starting with '4' is judged on its own, then against the records before it through
// `seen` and `last`; the checks of the whole file follow the loop. Zones that pass the range test
// also go into z.stations, even when a finding was made about them.
void check_stations(Findings& out, const AltContext& c, Zonal& z) {
  const std::string name = file_name(c.files.FZDATA4B);
  if (!check_present(out, c, name, "the run will stop at this alternative (exit status 2)")) return;
  static const RecordColumns columns({&layouts::station_trips, &layouts::station_deck, &kListed}, "station record", true);
  FileShape shape(columns);
  InputFile in(c.dir, name);
  std::string line;
  Record rec;
  int count = 0, last = 0;
  std::set<int> seen;
  while (in.next_line(line)) {
    // Other lines are skipped before counting, so they use up none of the 200 records and do not
    // enter the column profile.
    if (line.empty() || line[0] != '4') continue;
    const Where where = in.where();
    // Records that fail to parse count too. Leaving the loop here still runs the checks after it,
    // on the records read so far.
    if (++count > kMaxStations) {
      out.add(name, where.line, "range",
              "more than 200 station records: the run will stop here with a subscript diagnostic (exit status 2)");
      break;
    }
    shape.check(out, where, line);
    const std::string text = pad(line, kRecordWidth);
    // A record dropped here leaves `last` and `seen` as they were, so its zone can also turn up
    // below as missing.
    if (!columns.parse(out, where, text, rec)) continue;  // the run stops here; the lines after it are checked all the same
    const int zone = rec.i(0);
    // Index 3 is column 4. With "10203" in columns 4-8, one reading gives zone 203 and the other
    // 10203.
    if (text[3] != ' ')
      out.add(name, where.line, "deck-zone",
              "column 4 holds '" + printable(text.substr(3, 1)) + "': the production pass reads the station zone from "
              "columns 5-8, the auto deck from columns 4-8, so they see different zones");
    if (zone < 1 || zone > MAXZONES) {
      out.add(name, where.line, "range",
              "station zone " + std::to_string(zone) + " is no zone: the run will stop here with a subscript diagnostic "
              "(exit status 2)");
      continue;
    }
    if (zone <= c.alt.ZONESI)
      out.add(name, where.line, "zone",
              "zone " + std::to_string(zone) + " is an internal zone of alternative " + c.label() +
                  ": the record replaces the productions and attractions the model made for it");
    else if (zone > c.alt.ZONESA)
      out.add(name, where.line, "zone",
              "zone " + std::to_string(zone) + " is beyond the " + std::to_string(c.alt.ZONESA) +
                  " zones of alternative " + c.label() + ": its trips are never used");
    // The set catches repeats that are not adjacent: in 201, 202, 201 the third record is a
    // duplicate, not an order finding.
    if (seen.count(zone))
      out.add(name, where.line, "duplicate", "station " + std::to_string(zone) + " has a second record: the later one wins");
    else if (zone < last)
      out.add(name, where.line, "order",
              "station " + std::to_string(zone) + " follows station " + std::to_string(last) +
                  ": the records are not in zone order");
    const std::string station = "station " + std::to_string(zone) + "'s ";
    // Offsets count from 0: twelve fields of 3 from offset 14 cover offsets 14-49, which are
    // columns 15-50.
    check_percentages(out, where, text, 14, 3, 12, station + "production percentages by purpose (columns 15-50)",
                      "the run applies each to its " + std::to_string(rec.i(1)) +
                          " productions as it stands, and so makes {sum}% of them");
    check_percentages(out, where, text, 56, 3, 12, station + "attraction percentages by purpose (columns 57-92)",
                      "the run applies each to its " + std::to_string(rec.i(14)) +
                          " attractions as it stands, and so makes {sum}% of them");
    check_percentages(out, where, text, 95, 3, 3, station + "shares of home-based work trips by autos (columns 96-104)",
                      "the auto deck takes them as they stand, {sum}% of the station's trips");
    check_percentages(out, where, text, 104, 3, 3, station + "shares of other trips by autos (columns 105-113)",
                      "the auto deck takes them as they stand, {sum}% of the station's trips");
    seen.insert(zone);
    z.stations.insert(zone);
    last = zone;
  }
  // This must wait until every line has been taken, since lines are judged against the whole
  // file's profile, and must precede the early return below.
  shape.finish(out);
  // The last record decides, not the highest zone: with ZONESA 210, a file ending 210, 205 is
  // incomplete. A file without station records is complete only if the alternative has no external
  // zones.
  const bool complete = count == 0 ? c.alt.ZONESA == c.alt.ZONESI : last == c.alt.ZONESA;
  if (!complete) {
    out.add(name, 0, "count",
            "the last station record is for zone " + std::to_string(last) + ", not the last zone " +
                std::to_string(c.alt.ZONESA) + " of alternative " + c.label() +
                ": the run will stop with \"UNEXPECTED END OF ZDATA4B FILE AT ZONE\" (exit status 1)");
    return;
  }
  int first_missing = 0, missing = 0;
  // Here z is a zone number that hides the parameter. For external zones 201-205 with records for
  // 201, 203 and 205, `missing` ends at 2 and `first_missing` at 202.
  for (int z = c.alt.ZONESI + 1; z <= c.alt.ZONESA; ++z)
    if (!seen.count(z) && missing++ == 0) first_missing = z;
  if (missing > 0)
    out.add(name, 0, "missing-station",
            std::to_string(missing) + (missing == 1 ? " external station has" : " external stations have") +
                " no record (first: zone " + std::to_string(first_missing) + " of " + std::to_string(c.alt.ZONESI + 1) +
                "-" + std::to_string(c.alt.ZONESA) + "): " + (missing == 1 ? "it gets" : "they get") + " no trips");
}

}  // namespace mirab65::check
