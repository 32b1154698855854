// The section of the summary page on the zones of each alternative: home-based productions per
// household across the internal zones, and the ten internal zones with the most productions and
// with the most attractions.
#include <algorithm>
#include <cmath>

#include "summary_parts.h"

namespace mirab65::summary {

namespace {

// The value at share `q` of the sorted values, between the two nearest.
double quantile(const std::vector<double>& sorted, double q) {
  const double pos = q * static_cast<double>(sorted.size() - 1);
  const size_t k = static_cast<size_t>(pos);
  const double next = k + 1 < sorted.size() ? sorted[k + 1] : sorted[k];
  return sorted[k] + (next - sorted[k]) * (pos - static_cast<double>(k));
}

long long home_based(const ZoneResult& z) {
  long long sum = 0;
  for (size_t k = 1; k <= 6; ++k) sum += z.productions[k];
  return sum;
}

std::string per_household(const AlternativeResults& a, const std::string& id) {
  std::vector<double> rates;
  long long trips = 0, households = 0;
  int without = 0;
  for (const ZoneResult& z : a.zones) {
    if (z.station) continue;
    if (z.households <= 0) {
      ++without;
      continue;
    }
    rates.push_back(static_cast<double>(home_based(z)) / static_cast<double>(z.households));
    trips += home_based(z);
    households += z.households;
  }
  std::string out;
  chart::Histogram h;
  h.id = id;
  h.title = "Home-based productions per household across the zones, " + alternative_name(a);
  h.x_label = "home-based productions per household (trip ends per day)";
  h.y_label = "zones";
  h.count_unit = "zones";
  h.bins = chart::bin_values(rates);
  h.width = 960;
  out += draw(h);

  std::string said = chart::format_number(static_cast<double>(rates.size()), 0) +
                     " internal zones with households, by their home-based productions (HBW to HBO) per household";
  if (without > 0) said += "; " + chart::format_number(without, 0) + " without households left out";
  out += paragraph(said + ".", "muted");
  if (rates.empty()) return out;

  std::sort(rates.begin(), rates.end());
  Table spread("Home-based productions per household of the zones, " + alternative_name(a));
  spread.heading({text_cell(""), text_cell("zones", 1), text_cell("lowest"), text_cell("10%"), text_cell("median"),
                  text_cell("90%"), text_cell("highest"), text_cell("region")});
  std::vector<Cell> cells{text_cell("per household"), number_cell(static_cast<double>(rates.size())),
                          number_cell(rates.front(), 2), number_cell(quantile(rates, 0.1), 2),
                          number_cell(quantile(rates, 0.5), 2), number_cell(quantile(rates, 0.9), 2),
                          number_cell(rates.back(), 2),
                          number_cell(static_cast<double>(trips) / static_cast<double>(households), 2)};
  spread.row(cells);
  out += spread.html();

  // The bins side by side in up to three column groups, so that a long histogram keeps a short table.
  const size_t bins = h.bins.counts.size();
  const size_t groups = std::min<size_t>(3, (bins + 9) / 10);
  const size_t rows = (bins + groups - 1) / groups;
  int decimals = 0;
  while (decimals < 6 && std::fabs(h.bins.edges[1] - h.bins.edges[0]) * std::pow(10.0, decimals) < 0.999) ++decimals;
  Table t("Zones by home-based productions per household, " + alternative_name(a), "figures bins");
  std::vector<Cell> head;
  for (size_t g = 0; g < groups; ++g) {
    for (const char* name : {"from", "below", "zones"}) {
      Cell c = text_cell(name);
      c.number = true;
      head.push_back(c);
    }
  }
  t.heading(head);
  for (size_t r = 0; r < rows; ++r) {
    std::vector<Cell> row;
    for (size_t g = 0; g < groups; ++g) {
      const size_t b = g * rows + r;
      if (b >= bins) {
        for (int k = 0; k < 3; ++k) row.push_back(text_cell(""));
        continue;
      }
      row.push_back(number_cell(h.bins.edges[b], decimals));
      Cell upper = number_cell(h.bins.edges[b + 1], decimals);
      if (b + 1 == bins) upper.text = "up to " + upper.text;
      row.push_back(upper);
      row.push_back(number_cell(h.bins.counts[b]));
    }
    t.row(row, "plain");
  }
  out += t.html();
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
    for (size_t k = 1; k <= 12; ++k) sum += productions ? z.productions[k] : z.attractions[k];
    zones.push_back({z.zone, z.area_type, sum});
    all += sum;
  }
  // The most trips first; of equal ones the lower zone number.
  std::stable_sort(zones.begin(), zones.end(), [](const Zone& x, const Zone& y) { return x.trips > y.trips; });
  if (zones.size() > 10) zones.resize(10);
  const std::string what = productions ? "productions" : "attractions";

  chart::RankedBars r;
  r.id = id;
  r.title = "Ten zones with the most " + what + ", " + alternative_name(a);
  r.x_label = what + ", all purposes (trip ends per day)";
  r.value_unit = "";
  r.width = 470;
  for (const Zone& z : zones) r.items.push_back({"zone " + std::to_string(z.zone), static_cast<double>(z.trips), ""});

  Table t("Ten internal zones with the most " + what + ", " + alternative_name(a));
  Cell share = text_cell("share (%)");
  share.number = true;
  Cell trips = text_cell(what);
  trips.number = true;
  Cell type = text_cell("area type");
  type.number = true;
  t.heading({text_cell("zone"), type, trips, share});
  for (const Zone& z : zones) {
    t.row({text_cell("zone " + std::to_string(z.zone)), number_cell(z.area_type), number_cell(static_cast<double>(z.trips)),
           number_cell(all > 0 ? 100.0 * static_cast<double>(z.trips) / static_cast<double>(all) : 0.0, 1)});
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
