// The maps of the summary page (--zones): each alternative's productions, attractions and
// households by zone, and the change of every pair's trip ends, drawn over the zone layer; the
// zones the layer lacks and the layer's zones the region lacks listed.
#include <map>
#include <set>

#include "gis/gis.h"
#include "summary/summary_parts.h"

namespace mirab65::summary {

namespace {

// A whole number with thousands separators, as the page's tables show it.
std::string whole(double value) {
  const long long v = static_cast<long long>(value);
  std::string digits = std::to_string(v < 0 ? -v : v), out = v < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

double trips(const ZoneResult& z, bool productions) {
  double sum = 0;
  for (size_t k = 1; k <= 12; ++k) sum += productions ? z.productions[k] : z.attractions[k];
  return sum;
}

std::string zone_list(const std::set<int>& zones) {
  std::string out;
  size_t shown = 0;
  for (int z : zones) {
    if (shown++ == 40) return out + " and " + std::to_string(zones.size() - 40) + " more";
    out += (out.empty() ? "" : ", ") + std::to_string(z);
  }
  return out;
}

// The maps of one alternative: productions, attractions and households of its internal zones,
// each zone's shape with the same title.
std::string alternative_maps(const gis::Drawing& drawing, const AlternativeResults& a) {
  static const char* const names[3] = {"Productions", "Attractions", "Households"};
  gis::ZoneMap maps[3];
  std::map<int, std::string> tips;
  for (int what = 0; what < 3; ++what)
    maps[what].title = std::string(names[what]) + " by zone, " + alternative_name(a) + (what < 2 ? " (all purposes, balanced)" : "");
  for (const ZoneResult& z : a.zones) {
    if (z.station || !drawing.paths.count(z.zone)) continue;
    const double values[3] = {trips(z, true), trips(z, false), static_cast<double>(z.households)};
    tips[z.zone] = "zone " + std::to_string(z.zone) + ": " + whole(values[0]) + " productions, " + whole(values[1]) +
                   " attractions, " + whole(values[2]) + " households";
    for (int what = 0; what < 3; ++what) {
      maps[what].values[z.zone] = values[what];
      maps[what].tips = &tips;
    }
  }
  // Appended piece by piece: each map is most of a megabyte for a large region.
  std::string out = "<div class=\"pair\">\n";
  for (const gis::ZoneMap& m : maps) {
    out += "<div>\n";
    out += gis::map_svg(drawing, m);
    out += "</div>\n";
  }
  out += "</div>\n";
  return out;
}

// The map of a pair: the change of each internal zone's trip ends against the base.
std::string change_map(const gis::Drawing& drawing, const AlternativeResults& a, const AlternativeResults& base,
                       const std::string& base_shown, const std::string& shown) {
  gis::ZoneMap m;
  std::map<int, std::string> tips;
  m.tips = &tips;
  m.diverging = true;
  m.title = "Change of trip ends by zone, " + shown + " against " + base_shown +
            " (productions and attractions, all purposes)";
  for (const ZoneResult& z : a.zones) {
    if (z.station || !drawing.paths.count(z.zone)) continue;
    const bool in_base = static_cast<size_t>(z.zone) <= base.zones.size() && !base.zones[static_cast<size_t>(z.zone) - 1].station;
    const double before = in_base ? trips(base.zones[static_cast<size_t>(z.zone) - 1], true) +
                                        trips(base.zones[static_cast<size_t>(z.zone) - 1], false)
                                  : 0;
    const double now = trips(z, true) + trips(z, false);
    m.values[z.zone] = now - before;
    tips[z.zone] = "zone " + std::to_string(z.zone) + ": " + whole(before) + " to " + whole(now) + " trip ends (" +
                   (now > before ? "+" : "") + whole(now - before) + ")";
  }
  return gis::map_svg(drawing, m);
}

}  // namespace

Section maps_section(const RunSummary& run) {
  Section s{"maps", "Maps", {}, {}};
  const gis::ZoneLayer& layer = *run.layer;
  gis::Drawing drawn;
  const gis::Drawing& drawing = run.drawing ? *run.drawing : (drawn = gis::draw_layer(layer));
  s.body += paragraph("The zones of " + layer.shown + " (zone numbers from its field " + layer.field +
                      "). Each zone's shape has its values in its tooltip; classes hold about as many zones each.");
  std::set<int> region, missing, extra;
  for (const AlternativeResults& a : run.alternatives)
    for (const ZoneResult& z : a.zones)
      if (!z.station) {
        region.insert(z.zone);
        if (!drawing.paths.count(z.zone)) missing.insert(z.zone);
      }
  for (const auto& [zone, path] : drawing.paths)
    if (!region.count(zone)) extra.insert(zone);
  if (!missing.empty())
    s.body += paragraph("Internal zones missing from the layer (not drawn): " + zone_list(missing) + ".", "muted");
  if (!extra.empty())
    s.body += paragraph("Zones of the layer that are no internal zone of the region (drawn blank): " + zone_list(extra) + ".",
                        "muted");
  if (layer.without_zone > 0)
    s.body += paragraph(std::to_string(layer.without_zone) + " features of the layer have no zone number and are left out.",
                        "muted");
  for (const AlternativeResults& a : run.alternatives) {
    const std::string id = "maps-" + std::to_string(s.parts.size() + 1);
    s.parts.push_back({id, alternative_name(a)});
    s.body += "<figure id=\"" + id + "\">\n";
    s.body += alternative_maps(drawing, a);
    s.body += "</figure>\n";
  }
  const exports::Baseline* baseline = run.has_baseline ? &run.baseline : nullptr;
  const std::vector<exports::Pair> pairs =
      run.pairs.size() == run.alternatives.size() ? run.pairs : exports::pair_alternatives(run.alternatives, baseline);
  for (const exports::Pair& p : pairs) {
    const AlternativeResults* base = exports::base_of(p, run.alternatives, baseline);
    if (!base) continue;
    const std::string id = "maps-" + std::to_string(s.parts.size() + 1);
    const std::string base_shown = base_label(run, *base, p.from_baseline);
    const std::string shown = compared_label(run, run.alternatives[p.alternative]);
    s.parts.push_back({id, shown + " against " + base_shown});
    s.body += "<figure id=\"" + id + "\">\n";
    s.body += change_map(drawing, run.alternatives[p.alternative], *base, base_shown, shown);
    s.body += "</figure>\n";
  }
  return s;
}

}  // namespace mirab65::summary
