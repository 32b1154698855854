// The section of the summary page that says where the trips changed: every alternative against
// its base (the first alternative of its area in the run, or an earlier run's, --baseline), by
// purpose with attractions beside productions, the change of the zones' inputs beside the change
// of their trips, and the zones that changed most.
#include <algorithm>
#include <cmath>

#include "model/purposes.h"
#include "summary/summary_parts.h"

namespace mirab65::summary {

namespace {

using exports::Pair;

// The alternatives compared with one base, in run order.
struct Group {
  // Not owned. It is the address returned by exports::base_of, and groups are told apart by it
  // alone, so the run summary must outlive its groups and must not be copied or resized while they
  // are in use.
  const AlternativeResults* base = nullptr;
  // Taken from the pair that opens the group. It only decides how base_label words the base.
  bool from_baseline = false;
  std::vector<size_t> alternatives;  // indices in the run
};


// A number cell for a change: gains get a leading plus, so 12 reads "+12", while zero stays bare
// and a loss is left as number_cell writes it. The finiteness test keeps an infinite percentage
// from getting a plus; NaN already fails the comparison.
Cell signed_number(double value, int decimals = 0) {
  Cell c = number_cell(value, decimals);
  if (value > 0 && std::isfinite(value)) c.text = "+" + c.text;
  return c;
}

// Collects the pairs by base, with groups in the order in which their bases first appear and
// alternatives in the order of the pairs. A pair without a base is dropped here and shows up only
// in pairs_table.
std::vector<Group> groups_of(const RunSummary& run, const std::vector<Pair>& pairs) {
  const exports::Baseline* baseline = run.has_baseline ? &run.baseline : nullptr;
  std::vector<Group> groups;
  for (const Pair& p : pairs) {
    const AlternativeResults* base = exports::base_of(p, run.alternatives, baseline);
    if (!base) continue;
    // Compares addresses, not names: two alternatives share a group only when base_of returns the
    // same object for both.
    auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.base == base; });
    // The iterator is replaced by the one insert returns, because growing the vector may
    // invalidate the old one before the next line uses it.
    if (it == groups.end()) it = groups.insert(groups.end(), Group{base, p.from_baseline, {}});
    it->alternatives.push_back(p.alternative);
  }
  return groups;
}

// Every alternative of the run, its base and how it was chosen, or why it has none.
std::string pairs_table(const RunSummary& run, const std::vector<Pair>& pairs) {
  const exports::Baseline* baseline = run.has_baseline ? &run.baseline : nullptr;
  Table t("Alternatives and their bases");
  t.heading({text_cell("alternative"), text_cell("compared with"), text_cell("why")});
  for (const Pair& p : pairs) {
    // May be null. The row is written all the same, with "nothing" as its base and the pair's
    // reason beside it, so that no alternative disappears from the page silently.
    const AlternativeResults* base = exports::base_of(p, run.alternatives, baseline);
    t.row({text_cell(compared_label(run, run.alternatives[p.alternative])),
           text_cell(base ? base_label(run, *base, p.from_baseline) : "nothing"), text_cell(p.why)});
  }
  return t.html();
}

// The change in percent of each purpose's productions or attractions, one series per alternative,
// each in a fill of its own (solid, hatched, light, crosshatched, dotted, outline) so that three
// or more stay apart where the colours are the purposes'.
chart::BarChart purpose_chart(const std::string& id, const RunSummary& summary, const Group& g, bool productions) {
  const Alternatives& run = summary.alternatives;
  const std::string what = productions ? "productions" : "attractions";
  // The suffix keeps the two charts of one figure apart, since both are called with the same id.
  chart::BarChart c = by_purpose(id + (productions ? "-p" : "-a"),
                                 "Change of " + what + " by purpose (balanced) against " +
                                     base_label(summary, *g.base, g.from_baseline),
                                 "change of " + what + " (%)");
  c.value_unit = "%";
  c.value_decimals = 1;
  for (size_t m = 0; m < g.alternatives.size(); ++m) {
    const AlternativeResults& a = run[g.alternatives[m]];
    // The fill follows the position m within the group, not the index in the run, so the first
    // alternative of every group starts with the same fill.
    chart::Series series{compared_label(summary, a), {}, {}, alternative_fill(m)};
    // Purposes count from 1 and element 0 of the balanced arrays is not used, so values[k - 1]
    // belongs to purpose k. All purposes must be pushed, in this order, to stay in line with the
    // categories.
    for (size_t k = 1; k <= size_t{kPurposes}; ++k)
      series.values.push_back(productions ? percent(static_cast<double>(g.base->balanced_productions[k]),
                                                    static_cast<double>(a.balanced_productions[k]))
                                          : percent(static_cast<double>(g.base->balanced_attractions[k]),
                                                    static_cast<double>(a.balanced_attractions[k])));
    c.series.push_back(series);
  }
  return c;
}

// One trip end's table by purpose: the base's trips, then each alternative's trips and change, so
// that a small purpose reads as well as a large one.
std::string purpose_table(const RunSummary& summary, const Group& g, bool productions) {
  const Alternatives& run = summary.alternatives;
  const std::string what = productions ? "productions" : "attractions";
  const std::string base = base_label(summary, *g.base, g.from_baseline);
  std::string caption = what + " by purpose (trip ends per day) and their change against " + base;
  // Capitalises the first letter by arithmetic, which holds because `what` starts with a
  // lower-case ASCII letter: 'p' is 112, and 112 - 97 + 65 = 80 is 'P'.
  caption[0] = static_cast<char>(caption[0] - 'a' + 'A');
  Table t(caption);
  // Two heading rows that must cover the same columns: the purpose, the base, then three per
  // alternative. In the top row an alternative's name spans its three, so two alternatives give 2
  // + 2 x 3 = 8 columns in both rows.
  std::vector<Cell> top{text_cell(""), divided(text_cell(base))}, names{text_cell("purpose"), divided(heading(what))};
  for (size_t i : g.alternatives) {
    top.push_back(divided(text_cell(compared_label(summary, run[i]), 3)));
    names.push_back(divided(heading(what)));
    names.push_back(heading("change"));
    names.push_back(heading("change (%)"));
  }
  t.heading(top);
  t.heading(names);
  // A row of the trip ends of purposes first..last: one row per purpose, then all purposes.
  auto sums_row = [&](Cell name, size_t first, size_t last, const char* kind) {
    // Adds in 64-bit integers and converts only the finished sum, so the total over all purposes
    // neither overflows a smaller integer nor collects rounding errors.
    auto total = [&](const AlternativeResults& a) {
      long long sum = 0;
      for (size_t j = first; j <= last; ++j) sum += productions ? a.balanced_productions[j] : a.balanced_attractions[j];
      return static_cast<double>(sum);
    };
    // Within this lambda `base` is the number of trip ends and hides the label of the same name
    // outside.
    const double base = total(*g.base);
    std::vector<Cell> cells{std::move(name), divided(number_cell(base))};
    for (size_t i : g.alternatives) {
      const double value = total(run[i]);
      cells.push_back(divided(number_cell(value)));
      cells.push_back(signed_number(value - base));
      // The percentage is taken from the two sums, not averaged over purposes: a base of 200 and a
      // value of 250 give +50 in the column before and +25.0 here.
      cells.push_back(signed_number(percent(base, value), 1));
    }
    t.row(cells, kind);
  };
  // A single purpose is the range k..k, and the last row is the range of all purposes, so both
  // kinds of row come from the same sum and the total agrees with the rows above it.
  for (size_t k = 1; k <= size_t{kPurposes}; ++k) sums_row(purpose_cell(static_cast<int>(k)), k, k, "");
  sums_row(text_cell("all purposes"), 1, kPurposes, "total");
  return t.html();
}

// A zone's figures as compared: its trip ends of all purposes and its inputs.
struct ZoneFigures {
  double productions = 0, attractions = 0, households = 0, persons = 0, workers = 0, vehicles = 0, employment = 0;
};

// Sums one zone over all purposes. Zones count from 1, and a zone the alternative does not have
// gives zeros instead of an error, which lets callers compare runs with different numbers of
// zones.
ZoneFigures figures(const AlternativeResults& a, size_t zone) {
  ZoneFigures f;
  // Must come before the subtraction below: with an unsigned zone of 0, zone - 1 would wrap to a
  // huge index.
  if (zone == 0 || zone > a.zones.size()) return f;
  const ZoneResult& z = a.zones[zone - 1];
  for (size_t k = 1; k <= size_t{kPurposes}; ++k) {
    f.productions += z.productions[k];
    f.attractions += z.attractions[k];
  }
  f.households = static_cast<double>(z.households);
  f.persons = static_cast<double>(z.persons);
  f.workers = static_cast<double>(z.workers);
  f.vehicles = static_cast<double>(z.vehicles);
  f.employment = static_cast<double>(z.employment);
  return f;
}

// The internal zones' inputs beside their trips: what changed in the land use and what it did.
std::string inputs_table(const RunSummary& run, const Pair& p, const AlternativeResults& base) {
  const AlternativeResults& a = run.alternatives[p.alternative];
  // An earlier run may lack its inputs. The order of the test matters: p.base is an index into the
  // baseline only when the pair comes from it, so has_inputs must not be read otherwise.
  const bool known = !p.from_baseline || run.baseline.has_inputs[p.base];
  ZoneFigures b, v;
  auto add = [](ZoneFigures& sum, const ZoneFigures& f) {
    sum.productions += f.productions, sum.attractions += f.attractions, sum.households += f.households;
    sum.persons += f.persons, sum.workers += f.workers, sum.vehicles += f.vehicles, sum.employment += f.employment;
  };
  // Each side is summed over its own internal zones, so zones added or removed between the two
  // count fully in the change.
  for (int z = 1; z <= base.zonesi; ++z) add(b, figures(base, static_cast<size_t>(z)));
  for (int z = 1; z <= a.zonesi; ++z) add(v, figures(a, static_cast<size_t>(z)));
  const std::string base_name = base_label(run, base, p.from_baseline), name = compared_label(run, a);
  Table t("Inputs and trip ends of the internal zones: " + name + " against " + base_name);
  // The two sides' names wrap: a baseline's, with its run, is longer than its column of numbers.
  t.heading({text_cell(""), divided(text_cell(base_name)), divided(text_cell(name)),
             heading("change"), heading("change (%)")});
  // Pointers to members let one loop write every row. The names and order here are those of the
  // table.
  const std::pair<const char*, double ZoneFigures::*> rows[] = {
      {"households", &ZoneFigures::households}, {"persons", &ZoneFigures::persons},
      {"workers", &ZoneFigures::workers},       {"vehicles", &ZoneFigures::vehicles},
      {"employment", &ZoneFigures::employment}, {"productions (all purposes)", &ZoneFigures::productions},
      {"attractions (all purposes)", &ZoneFigures::attractions}};
  // `name` is now the row's label and hides the alternative's name used in the caption.
  for (const auto& [name, field] : rows) {
    // Only inputs can be unknown. The trip ends are compared in any case and are set off as
    // "total" rows.
    const bool input = field != &ZoneFigures::productions && field != &ZoneFigures::attractions;
    if (input && !known) {
      // The alternative's own input is still shown; only the base and the two changes are
      // withheld, so that a missing figure is not read as zero.
      t.row({text_cell(name), divided(text_cell("not known")), divided(number_cell(v.*field)), text_cell(""), text_cell("")});
      continue;
    }
    t.row({text_cell(name), divided(number_cell(b.*field)), divided(number_cell(v.*field)),
           signed_number(v.*field - b.*field), signed_number(percent(b.*field, v.*field), 1)},
          input ? "" : "total");
  }
  return t.html();
}

// A zone's change of trip ends (productions and attractions of all purposes).
struct ZoneChange {
  int zone = 0;
  ZoneFigures base, value;
  // Productions and attractions are netted: a zone that gains 30 productions and loses 30
  // attractions has a change of 0 and counts as unchanged in the rankings.
  double change() const { return value.productions + value.attractions - base.productions - base.attractions; }
  double relative() const { return percent(base.productions + base.attractions, value.productions + value.attractions); }
};

// Zones whose base has at least this many trip ends are ranked by their relative change: a zone
// of a handful of trips would top that list with any change.
constexpr double kRelativeFloor = 100;
// The most zones either ranking lists.
constexpr size_t kRanked = 10;

// Writes the zones in the order given; ranking and cutting are the caller's work. The spans of the
// upper heading, 1 + 4 + 2 + 2, must add up to the nine columns of the lower one. When `known` is
// false the two input columns read n/a.
std::string zone_table(const std::string& caption, const std::vector<ZoneChange>& zones, bool known) {
  Table t(caption);
  t.heading({text_cell(""), text_cell("trip ends, all purposes", 4), divided(text_cell("change of", 2)),
             divided(text_cell("change of the inputs", 2))});
  t.heading({text_cell("zone"), heading("base"), heading("alternative"), heading("change"), heading("change (%)"),
             divided(heading("productions")), heading("attractions"), divided(heading("households")),
             heading("employment")});
  for (const ZoneChange& z : zones) {
    const ZoneFigures &b = z.base, &v = z.value;
    std::vector<Cell> cells{text_cell("zone " + std::to_string(z.zone)), number_cell(b.productions + b.attractions),
                            number_cell(v.productions + v.attractions), signed_number(z.change()),
                            signed_number(z.relative(), 1), divided(signed_number(v.productions - b.productions)),
                            signed_number(v.attractions - b.attractions)};
    cells.push_back(divided(known ? signed_number(v.households - b.households) : text_cell("n/a")));
    cells.push_back(known ? signed_number(v.employment - b.employment) : text_cell("n/a"));
    t.row(cells);
  }
  return t.html();
}

// The zones with the largest changes of trip ends, absolute and relative.
std::string largest_changes(const std::string& id, const RunSummary& run, const Pair& p, const AlternativeResults& base) {
  const AlternativeResults& a = run.alternatives[p.alternative];
  const bool known = !p.from_baseline || run.baseline.has_inputs[p.base];
  std::vector<ZoneChange> zones;
  // Runs to the larger zone count, with zeros on the side that lacks a zone: with 50 zones in the
  // base and 52 in the alternative, zones 51 and 52 show all their trip ends as change. The tests
  // on zonesi below are needed because figures checks only against the size of the zone list.
  const int internal = std::max(base.zonesi, a.zonesi);
  for (int z = 1; z <= internal; ++z)
    zones.push_back({z, z <= base.zonesi ? figures(base, static_cast<size_t>(z)) : ZoneFigures{},
                     z <= a.zonesi ? figures(a, static_cast<size_t>(z)) : ZoneFigures{}});
  std::vector<ZoneChange> absolute = zones, relative;
  // Stable, so equal changes stay in zone order. Sorting by size puts the unchanged zones at the
  // back, where the loop below removes them along with those beyond the limit: if 6 of 200 zones
  // changed, 6 remain.
  std::stable_sort(absolute.begin(), absolute.end(),
                   [](const ZoneChange& x, const ZoneChange& y) { return std::fabs(x.change()) > std::fabs(y.change()); });
  while (!absolute.empty() && (absolute.size() > kRanked || absolute.back().change() == 0)) absolute.pop_back();
  // A zone going from 40 to 80 trip ends is left out despite its 100%, while one going from 100 to
  // 120 is kept. The floor also means that no percentage here is taken of a zero base.
  for (const ZoneChange& z : zones)
    if (z.base.productions + z.base.attractions >= kRelativeFloor && z.change() != 0) relative.push_back(z);
  std::stable_sort(relative.begin(), relative.end(),
                   [](const ZoneChange& x, const ZoneChange& y) { return std::fabs(x.relative()) > std::fabs(y.relative()); });
  if (relative.size() > kRanked) relative.resize(kRanked);
  const std::string against = compared_label(run, a) + " against " + base_label(run, base, p.from_baseline);
  // An empty `absolute` means that no zone changed, and then `relative` is empty too, because it
  // also requires a change.
  if (absolute.empty()) return paragraph("No internal zone's trip ends changed: " + against + ".", "muted");

  chart::RankedBars c;
  c.id = id + "-zones";
  c.title = "Internal zones with the largest changes of trip ends, " + against;
  c.x_label = "change of productions and attractions, all purposes (trip ends per day)";
  c.value_unit = " trip ends";
  // The chart sorts its bars again by signed value, while the table keeps the order by size:
  // changes of -500 and +300 stand in that order in the table, but with +300 on top in the chart.
  for (const ZoneChange& z : absolute) c.items.push_back({"zone " + std::to_string(z.zone), z.change(), ""});
  std::string out = draw(c);
  out += zone_table("Zones with the largest changes of trip ends, " + against, absolute, known);
  if (!relative.empty())
    out += zone_table("Zones with the largest relative changes of trip ends (zones of at least " +
                          chart::format_number(kRelativeFloor, 0) + " trip ends in the base), " + against,
                      relative, known);
  return out;
}

std::string introduction(const RunSummary& run) {
  std::string out;
  if (run.has_baseline) {
    out += paragraph("Every alternative against the earlier run whose exports are in " + run.baseline.shown +
                     " (--baseline): its alternative of the same area and year/alternative code, else of the same "
                     "area, else its only alternative. Trip ends are the balanced whole trips of the production and "
                     "attraction files, zone by zone; changes_by_zone.csv and input_changes_by_zone.csv hold every "
                     "zone's numbers.");
    // The notice box is written only when there are notes, so that no empty box appears.
    if (!run.baseline.notes.empty()) {
      out += "<div class=\"notice\">\n";
      for (const std::string& note : run.baseline.notes) out += paragraph(note);
      out += "</div>\n";
    }
  } else {
    out += paragraph("Every alternative against the first alternative of its area in the run. Trip ends are the "
                     "balanced whole trips of the production and attraction files, zone by zone; "
                     "changes_by_zone.csv and input_changes_by_zone.csv hold every zone's numbers. A purpose "
                     "without trips in the base has no percentage (n/a).");
  }
  return out;
}

}  // namespace

// Names a base so that its origin is plain. A base of this run gets "(base)"; one of an earlier
// run gets its run id, or, without an id, the place its exports were read from.
std::string base_label(const RunSummary& run, const AlternativeResults& base, bool from_baseline) {
  if (!from_baseline) return alternative_name(base) + " (base)";
  const exports::Baseline& b = run.baseline;
  // The first ten characters of the start time are shown; a shorter text is left out altogether.
  const std::string of = b.run_id.empty() ? b.shown + ", run not known: no manifest"
                                          : "run " + b.run_id + (b.started.size() >= 10 ? ", " + b.started.substr(0, 10) : "");
  return "baseline " + alternative_name(base) + " (" + of + ")";
}

// "(this run)" is added only beside a baseline; otherwise both sides belong to this run and the
// words would tell nothing.
std::string compared_label(const RunSummary& run, const AlternativeResults& a) {
  return alternative_name(a) + (run.has_baseline ? " (this run)" : "");
}

// Builds the section from top to bottom: introduction, table of pairs, then one figure per base
// with the purpose charts and tables followed by each alternative's inputs and most changed zones.
Section change_section(const RunSummary& run) {
  Section s{"change", "Change between alternatives", {}, {}};
  const exports::Baseline* baseline = run.has_baseline ? &run.baseline : nullptr;
  // The stored pairs are used only when there is one for every alternative; otherwise they are
  // worked out here by the same rule for all the tables below.
  const std::vector<Pair> pairs = run.pairs.size() == run.alternatives.size()
                                      ? run.pairs
                                      : exports::pair_alternatives(run.alternatives, baseline);
  s.body += introduction(run);
  const std::vector<Group> groups = groups_of(run, pairs);
  // With a baseline this message is skipped, because the reasons in the table of pairs explain why
  // nothing matched.
  if (groups.empty() && !run.has_baseline) {
    s.body += paragraph(run.alternatives.size() == 1
                            ? "The run has one alternative: there is nothing to compare it with."
                            : "No two alternatives of the run have the same area: there is nothing to compare. "
                              "Only alternatives of the same area are compared.");
  }
  s.body += pairs_table(run, pairs);
  for (const Group& g : groups) {
    // Counts from the parts already added, so it must be taken before the push_back below: the
    // first figure is change-1. The part and the figure carry the same id, and the charts inside
    // build theirs on it.
    const std::string id = "change-" + std::to_string(s.parts.size() + 1);
    s.parts.push_back({id, g.from_baseline ? "Against " + base_label(run, *g.base, true)
                                           : "Area " + g.base->area + ": against " + base_label(run, *g.base, false)});
    s.body += "<figure id=\"" + id + "\">\n";
    for (const bool productions : {true, false})
      s.body += draw(purpose_chart(id, run, g, productions)) + purpose_table(run, g, productions);
    // Goes through the pairs rather than the group's indices because the tables need the pair
    // itself, for its base index and origin. The alternative's index in the run goes into the id,
    // so that each zone chart of the figure has its own.
    for (const Pair& p : pairs)
      if (std::find(g.alternatives.begin(), g.alternatives.end(), p.alternative) != g.alternatives.end() &&
          exports::base_of(p, run.alternatives, baseline) == g.base)
        s.body += "<h3>" + esc(compared_label(run, run.alternatives[p.alternative]) + " against " +
                               base_label(run, *g.base, g.from_baseline)) +
                  "</h3>\n" + inputs_table(run, p, *g.base) + largest_changes(id + "-" + std::to_string(p.alternative), run, p, *g.base);
    s.body += "</figure>\n";
  }
  return s;
}

}  // namespace mirab65::summary
