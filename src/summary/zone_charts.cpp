// The section of the summary page on the zones of each alternative: home-based productions per
// household across the internal zones, and the ten internal zones with the most productions and
// with the most attractions.
#include <algorithm>
#include <cmath>

#include "model/purposes.h"
#include "summary/summary_parts.h"

namespace mirab65::summary {

namespace {

// The value at share `q` of the sorted values, between the two nearest.
double quantile(const std::vector<double>& sorted, double q) {
  // The list must not be empty: size() - 1 is unsigned and would wrap around. per_household
  // returns before calling this when it has no rates. With five values and q = 0.1, pos is 0.4, so
  // the result lies 40% of the way from the first value to the second.
  const double pos = q * static_cast<double>(sorted.size() - 1);
  const size_t k = static_cast<size_t>(pos);
  // At the last value there is no neighbour above, so it stands in for its own neighbour and
  // nothing past the end is read.
  const double next = k + 1 < sorted.size() ? sorted[k + 1] : sorted[k];
  return sorted[k] + (next - sorted[k]) * (pos - static_cast<double>(k));
}

// Purposes are numbered from 1, so slot 0 is left out of the sum; 7 and 8 are the non-home-based
// ones, which is why it stops at 6.
long long home_based(const ZoneResult& z) {
  long long sum = 0;
  for (size_t k = 1; k <= 6; ++k) sum += z.productions[k];
  return sum;
}

// The pointer refers to an element of the alternative's own zone list, so a Rate must not outlive
// that list. Sorting moves only these small pairs and leaves the zones in place.
struct Rate {
  const ZoneResult* zone;
  double value;  // home-based productions per household
};

// The bins of the histogram, a run of empty bins in one row, in up to three column groups so that
// a long histogram keeps a short table.
std::string bin_table(const chart::Bins& bins, const std::string& caption) {
  struct Row {
    double from, below;
    double zones;
    bool last;
  };
  std::vector<Row> rows;
  const size_t count = bins.counts.size();
  for (size_t b = 0; b < count; ++b) {
    const bool empty = bins.counts[b] == 0;
    // A row with zero zones can only be an empty one, so the next empty bin just extends its upper
    // edge. Edges 0, 1, 2, 3, 4 with counts 5, 0, 0, 2 give the rows 0-1, 1-3 and 3-4.
    if (empty && !rows.empty() && rows.back().zones == 0) {
      rows.back().below = bins.edges[b + 1];
    } else {
      rows.push_back({bins.edges[b], bins.edges[b + 1], bins.counts[b], false});
    }
    // Set again for each bin, not only when a row is added, so a run of empty bins that reaches
    // the end is also marked as last.
    rows.back().last = b + 1 == count;
  }
  // Finds the fewest decimals that write the bin width exactly: 0.25 becomes 2.5, then 25, so 2.
  // The tolerance absorbs binary rounding, and the limit of 6 ends the search for a width such as
  // 1/3.
  int decimals = 0;
  const double step = bins.edges[1] - bins.edges[0];
  while (decimals < 6 && std::fabs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-6)
    ++decimals;
  // One group for each 12 rows begun, at most three: 12 rows give one group, 13 give two, and 40
  // give three groups of 14 lines. There must be at least one row, as the next line divides by the
  // number of groups.
  const size_t groups = std::min<size_t>(3, (rows.size() + 11) / 12);
  const size_t lines = (rows.size() + groups - 1) / groups;
  Table t(caption, "figures bins");
  std::vector<Cell> head;
  for (size_t g = 0; g < groups; ++g) {
    for (const char* name : {"from", "below", "zones"}) {
      Cell c = text_cell(name);
      c.number = true;
      c.divide = g > 0 && name[0] == 'f';
      head.push_back(c);
    }
  }
  t.heading(head);
  for (size_t r = 0; r < lines; ++r) {
    std::vector<Cell> cells;
    for (size_t g = 0; g < groups; ++g) {
      // Rows run down a group before going on to the next. With 13 rows in two groups of 7 lines,
      // the first line shows rows 0 and 7, and the last line has row 6 and three blank cells.
      const size_t k = g * lines + r;
      if (k >= rows.size()) {
        for (int i = 0; i < 3; ++i) cells.push_back(text_cell(""));
        continue;
      }
      Cell from = number_cell(rows[k].from, decimals);
      from.divide = g > 0;
      Cell below = number_cell(rows[k].below, decimals);
      if (rows[k].last) below.text = "up to " + below.text;
      cells.push_back(from);
      cells.push_back(below);
      cells.push_back(number_cell(rows[k].zones));
    }
    t.row(cells, "plain");
  }
  return t.html();
}

// The table of the zones with the highest and the lowest rates: the highest first, of equal
// ones the lower zone number; the lowest are the last of that order. Only the ends are sorted.
// Empty for fewer than two zones.
std::string ends_table(std::vector<Rate> rates) {
  // Half the zones at most, so that no zone stands at both ends: 7 zones give 3 at each end, 10 or
  // more give 5.
  const size_t shown = std::min<size_t>(5, rates.size() / 2);
  if (shown == 0) return {};
  const auto before = [](const Rate& x, const Rate& y) {
    return x.value > y.value || (x.value == y.value && x.zone->zone < y.zone->zone);
  };
  const auto end = static_cast<long>(shown);
  std::vector<Rate> lowest = rates;
  // Swapping the arguments brings the lowest rates to the front, lowest first. The reverse below
  // then restores the common order, so the very lowest zone ends the table.
  std::partial_sort(lowest.begin(), lowest.begin() + end, lowest.end(), [&](const Rate& x, const Rate& y) { return before(y, x); });
  lowest.resize(shown);
  std::reverse(lowest.begin(), lowest.end());
  std::partial_sort(rates.begin(), rates.begin() + end, rates.end(), before);
  rates.resize(shown);
  Table ends("The zones with the highest and the lowest home-based productions per household");
  std::vector<Cell> names{text_cell("zone")};
  for (const char* name : {"area type", "households", "home-based productions", "per household"}) {
    Cell c = text_cell(name);
    c.number = true;
    names.push_back(c);
  }
  ends.heading(names);
  auto line = [&](const Rate& r) {
    ends.row({text_cell("zone " + std::to_string(r.zone->zone)), number_cell(r.zone->area_type),
              number_cell(static_cast<double>(r.zone->households)), number_cell(static_cast<double>(home_based(*r.zone))),
              number_cell(r.value, 2)});
  };
  ends.row({text_cell("highest", 5)}, "group");
  for (const Rate& r : rates) line(r);
  ends.row({text_cell("lowest", 5)}, "group");
  for (const Rate& r : lowest) line(r);
  return ends.html();
}

std::string per_household(const AlternativeResults& a, const std::string& id) {
  std::vector<Rate> rates;
  long long trips = 0, households = 0;
  int without = 0;
  for (const ZoneResult& z : a.zones) {
    if (z.station) continue;
    // Such a zone has no rate, since the division would be by zero; it is only counted, for the
    // sentence under the chart.
    if (z.households <= 0) {
      ++without;
      continue;
    }
    rates.push_back({&z, static_cast<double>(home_based(z)) / static_cast<double>(z.households)});
    trips += home_based(z);
    households += z.households;
  }
  std::vector<double> values;
  for (const Rate& r : rates) values.push_back(r.value);
  chart::Histogram h;
  h.id = id;
  h.title = "Home-based productions per household across the zones, " + alternative_name(a);
  h.x_label = "home-based productions per household (trip ends per day)";
  h.y_label = "zones";
  h.count_unit = "zones";
  // The same bins feed the chart and, further down, bin_table, so the two agree.
  h.bins = chart::bin_values(values);
  h.width = 960;
  std::string out = draw(h);

  std::string said = chart::format_number(static_cast<double>(rates.size()), 0) +
                     " internal zones with households, by their home-based productions (HBW to HBO) per household";
  if (without > 0) said += "; " + chart::format_number(without, 0) + " without households left out";
  out += paragraph(said + ".", "muted");
  // Everything below needs at least one rate: the first and last value, the quantiles and the
  // division by the region's households. Without one, only the chart and the sentence are
  // returned.
  if (rates.empty()) return out;

  std::sort(values.begin(), values.end());
  Table spread("Home-based productions per household of the zones");
  std::vector<Cell> head{text_cell("")};
  for (const char* name : {"zones", "lowest", "10%", "median", "90%", "highest", "region"}) {
    Cell c = text_cell(name);
    c.number = true;
    head.push_back(c);
  }
  spread.heading(head);
  // The region's figure is total trips over total households, not the mean of the zone rates.
  // Zones with 100 trips from 10 households and 100 trips from 100 give 200 / 110 = 1.82, not 5.5.
  spread.row({text_cell("per household"), number_cell(static_cast<double>(values.size())),
              number_cell(values.front(), 2), number_cell(quantile(values, 0.1), 2),
              number_cell(quantile(values, 0.5), 2), number_cell(quantile(values, 0.9), 2),
              number_cell(values.back(), 2),
              number_cell(static_cast<double>(trips) / static_cast<double>(households), 2)});
  out += spread.html();
  out += bin_table(h.bins, "Zones by home-based productions per household");

  // The zones at both ends, where a fault in the data shows first.
  out += ends_table(std::move(rates));
  return out;
}

// The ten internal zones with the most productions (or attractions): a chart and its table.
std::string top_ten(const AlternativeResults& a, bool productions, const std::string& id) {
  struct Zone {
    int zone, area_type;
    long long trips;
  };
  std::vector<Zone> zones;
  long long all = 0;
  for (const ZoneResult& z : a.zones) {
    if (z.station) continue;
    long long sum = 0;
    for (size_t k = 1; k <= size_t{kPurposes}; ++k) sum += productions ? z.productions[k] : z.attractions[k];
    zones.push_back({z.zone, z.area_type, sum});
    // Summed over all the internal zones before the list is cut to ten, so the shares below are of
    // the region's total and need not add up to 100.
    all += sum;
  }
  // The most trips first; of equal ones the lower zone number. Only the first ten are sorted.
  const size_t shown = std::min<size_t>(10, zones.size());
  std::partial_sort(zones.begin(), zones.begin() + static_cast<long>(shown), zones.end(), [](const Zone& x, const Zone& y) {
    return x.trips > y.trips || (x.trips == y.trips && x.zone < y.zone);
  });
  zones.resize(shown);
  const std::string what = productions ? "productions" : "attractions";

  chart::RankedBars r;
  r.id = id;
  r.title = "Ten internal zones with the most " + what + ", " + alternative_name(a);
  r.x_label = what + ", all purposes (trip ends per day)";
  r.value_unit = "";
  r.width = 470;
  for (const Zone& z : zones) r.items.push_back({"zone " + std::to_string(z.zone), static_cast<double>(z.trips), ""});

  Table t("Ten internal zones with the most " + what);
  Cell share = text_cell("share (%)");
  share.number = true;
  Cell trips = text_cell(what);
  trips.number = true;
  Cell type = text_cell("area type");
  type.number = true;
  t.heading({text_cell("zone"), type, trips, share});
  for (const Zone& z : zones) {
    // The share is given as 0 when no zone has trips, which avoids dividing by zero.
    t.row({text_cell("zone " + std::to_string(z.zone)), number_cell(z.area_type), number_cell(static_cast<double>(z.trips)),
           number_cell(all > 0 ? 100.0 * static_cast<double>(z.trips) / static_cast<double>(all) : 0.0, 2)});
  }
  return "<div>\n" + draw(r) + t.html() + "</div>\n";
}

}  // namespace

Section zones_section(const Alternatives& alternatives) {
  Section s{"zones", "Zones", {}, {}};
  s.body += paragraph(
      "For each alternative: how the internal zones' home-based productions per household spread, and the "
      "internal zones with the most trip ends (external stations left out: their trips are given, not "
      "estimated). A zone far from the others is worth a look at its data.");
  for (size_t i = 0; i < alternatives.size(); ++i) {
    const AlternativeResults& a = alternatives[i];
    // The number is the alternative's place in the list, from 1. The same id goes into the parts
    // list and the section element, and the charts add their own endings to it, so ids stay
    // distinct between alternatives.
    const std::string id = "zones-" + std::to_string(i + 1);
    s.parts.push_back({id, alternative_name(a)});
    s.body += "<section id=\"" + id + "\">\n<h3>" + esc(alternative_name(a) + ": " + a.title) + "</h3>\n";
    s.body += "<figure>\n" + per_household(a, id + "-rates") + "</figure>\n";
    s.body += "<figure class=\"pair\">\n" + top_ten(a, true, id + "-productions") + top_ten(a, false, id + "-attractions") +
              "</figure>\n";
    s.body += "</section>\n";
  }
  return s;
}

}  // namespace mirab65::summary
