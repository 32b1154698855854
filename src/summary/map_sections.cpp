// The maps of the summary page (--zones): each alternative's productions, attractions and
// households by zone, and the change of every pair's trip ends, of all purposes and by purpose
// group, drawn over the region's zones of the layer; the zones the layer lacks, the layer's
// zones the region lacks and its features without a zone said in words.
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "gis/gis.h"
#include "model/purposes.h"
#include "summary/summary_parts.h"

namespace mirab65::summary {

namespace {

// A whole number with thousands separators, as the page's tables show it.
std::string whole(double value) {
  // The cast drops the fraction toward zero, so 1234.9 shows as 1,234 and -0.5 as 0 with no sign.
  // The value has to fit a long long.
  const long long v = static_cast<long long>(value);
  std::string digits = std::to_string(v < 0 ? -v : v), out = v < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the count of digits still to write is a multiple of three:
    // 1234567 gets one at i = 1 (six left) and at i = 4 (three left). Without i > 0, 123456 would
    // begin with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// The purpose groups the maps are drawn for, beside all purposes (kAll).
constexpr int kAll = -1;
std::string group_words(int group) {
  return group == kAll ? "all purposes" : std::string(kPurposeGroupWords[static_cast<size_t>(group)]);
}

// A zone's trips of the purposes of `group`, or of all purposes.
double trips(const ZoneResult& z, bool productions, int group = kAll) {
  double sum = 0;
  for (int k = 1; k <= kPurposes; ++k)
    if (group == kAll || purpose_group(k) == static_cast<PurposeGroup>(group))
      sum += productions ? z.productions[static_cast<size_t>(k)] : z.attractions[static_cast<size_t>(k)];
  return sum;
}

// The set gives the zones in ascending order and each once. An empty set gives an empty string, so
// the callers test for that before they build a sentence around the list.
std::string zone_list(const std::set<int>& zones) {
  std::string out;
  size_t shown = 0;
  for (int z : zones) {
    // At most 40 zones are written out. With 43 zones the 41st pass finds shown at 40 and returns
    // the list with "and 3 more"; with exactly 40 the loop ends first and nothing is added.
    if (shown++ == 40) return out + " and " + std::to_string(zones.size() - 40) + " more";
    out += (out.empty() ? "" : ", ") + std::to_string(z);
  }
  return out;
}

std::string maps_of(const gis::Drawing& drawing, const std::vector<gis::ZoneMap>& maps) {
  // Appended piece by piece: each map is a sizeable part of the page for a large region.
  std::string out = "<div class=\"pair\">\n";
  for (const gis::ZoneMap& m : maps) {
    out += "<div>\n";
    out += gis::map_svg(drawing, m);
    out += "</div>\n";
  }
  out += "</div>\n";
  return out;
}

std::string folded(const std::string& summary, const std::string& body) {
  return "<details class=\"maps-by-group\">\n<summary>" + esc(summary) + "</summary>\n" + body + "</details>\n";
}

// The maps of one alternative: productions, attractions and households of its internal zones,
// each zone's shape with the same title; then productions and attractions by purpose group.
std::string alternative_maps(const gis::Drawing& drawing, const AlternativeResults& a) {
  static const char* const names[3] = {"Productions", "Attractions", "Households"};
  const std::string blank = "not an internal zone of " + alternative_name(a);
  std::vector<gis::ZoneMap> maps(3), groups;
  std::map<int, std::string> tips;
  for (int what = 0; what < 3; ++what) {
    maps[what].title = std::string(names[what]) + " by zone, " + alternative_name(a) + (what < 2 ? " (all purposes, balanced)" : "");
    maps[what].blank = blank;
    maps[what].tips = &tips;
  }
  for (int g = 0; g < kPurposeGroups; ++g)
    for (int what = 0; what < 2; ++what) {
      gis::ZoneMap m;
      m.title = std::string(names[what]) + " by zone, " + alternative_name(a) + " (" + group_words(g) + ", balanced)";
      m.blank = blank;
      for (const ZoneResult& z : a.zones)
        if (!z.station && drawing.paths.count(z.zone)) m.values[z.zone] = trips(z, what == 0, g);
      groups.push_back(std::move(m));
    }
  for (const ZoneResult& z : a.zones) {
    if (z.station || !drawing.paths.count(z.zone)) continue;
    const double values[3] = {trips(z, true), trips(z, false), static_cast<double>(z.households)};
    tips[z.zone] = "zone " + std::to_string(z.zone) + ": " + whole(values[0]) + " productions, " + whole(values[1]) +
                   " attractions, " + whole(values[2]) + " households";
    for (int what = 0; what < 3; ++what) maps[what].values[z.zone] = values[what];
  }
  return maps_of(drawing, maps) +
         folded("Productions and attractions of " + alternative_name(a) + " by purpose group", maps_of(drawing, groups));
}

// The map of a pair: the change of each internal zone's trip ends (of `group`, or of all
// purposes) against the base.
gis::ZoneMap change_map(const gis::Drawing& drawing, const AlternativeResults& a, const AlternativeResults& base,
                        const std::string& base_shown, const std::string& shown, int group) {
  gis::ZoneMap m;
  m.diverging = true;
  m.blank = "not an internal zone of " + alternative_name(a);
  m.title = "Change of trip ends by zone, " + shown + " against " + base_shown + " (productions and attractions, " +
            group_words(group) + ")";
  for (const ZoneResult& z : a.zones) {
    if (z.station || !drawing.paths.count(z.zone)) continue;
    const bool in_base = static_cast<size_t>(z.zone) <= base.zones.size() && !base.zones[static_cast<size_t>(z.zone) - 1].station;
    const ZoneResult* b = in_base ? &base.zones[static_cast<size_t>(z.zone) - 1] : nullptr;
    const double before = b ? trips(*b, true, group) + trips(*b, false, group) : 0;
    const double now = trips(z, true, group) + trips(z, false, group);
    m.values[z.zone] = now - before;
  }
  return m;
}

// The change maps of a pair: all purposes, then by purpose group, each zone's title with its
// trip ends before and after.
std::string pair_maps(const gis::Drawing& drawing, const AlternativeResults& a, const AlternativeResults& base,
                      const std::string& base_shown, const std::string& shown) {
  std::map<int, std::string> tips;
  gis::ZoneMap all = change_map(drawing, a, base, base_shown, shown, kAll);
  for (const auto& [zone, change] : all.values) {
    const ZoneResult& z = a.zones[static_cast<size_t>(zone) - 1];
    const double now = trips(z, true) + trips(z, false);
    tips[zone] = "zone " + std::to_string(zone) + ": " + whole(now - change) + " to " + whole(now) + " trip ends (" +
                 (change > 0 ? "+" : "") + whole(change) + ")";
  }
  all.tips = &tips;
  std::vector<gis::ZoneMap> groups;
  for (int g = 0; g < kPurposeGroups; ++g) groups.push_back(change_map(drawing, a, base, base_shown, shown, g));
  return gis::map_svg(drawing, all) +
         folded("Change of trip ends of " + shown + " by purpose group", maps_of(drawing, groups));
}

// What of the layer is not drawn, in words: the region's zones it lacks, its zones that are no
// zone of the region, its features without a zone number.
std::string left_out(const RunSummary& run, const gis::ZoneLayer& layer, const gis::Drawing& drawing) {
  std::set<int> missing;
  for (const AlternativeResults& a : run.alternatives)
    for (const ZoneResult& z : a.zones)
      if (!z.station && !drawing.paths.count(z.zone)) missing.insert(z.zone);
  std::string out;
  if (!missing.empty())
    out += paragraph("Internal zones missing from the layer (not drawn): " + zone_list(missing) + ".", "muted");
  if (!drawing.left_out.empty()) {
    const std::set<int> zones(drawing.left_out.begin(), drawing.left_out.end());
    const size_t polygons = static_cast<size_t>(drawing.left_out_polygons);
    out += paragraph("Zones of the layer that are no internal zone of the region (zones 1 to " +
                         std::to_string(drawing.zones) + "), not drawn and outside the maps' extent: " + zone_list(zones) +
                         " (" + std::to_string(zones.size()) + (zones.size() == 1 ? " zone, " : " zones, ") +
                         std::to_string(polygons) + (polygons == 1 ? " polygon)." : " polygons)."),
                     "muted");
  }
  if (layer.without_zone > 0)
    out += paragraph(std::to_string(layer.without_zone) +
                         (layer.without_zone == 1 ? " feature of the layer has" : " features of the layer have") +
                         " no zone number: not drawn.",
                     "muted");
  return out;
}

}  // namespace

Section maps_section(const RunSummary& run) {
  Section s{"maps", "Maps", {}, {}};
  const gis::ZoneLayer& layer = *run.layer;
  gis::Drawing drawn;
  int region = 0;
  for (const AlternativeResults& a : run.alternatives) region = std::max(region, a.zonesi);
  const gis::Drawing& drawing = run.drawing ? *run.drawing : (drawn = gis::draw_layer(layer, region));
  s.body += paragraph("The internal zones of the region in " + layer.shown + " (zone numbers from its field " + layer.field +
                      "). Each zone's shape has its values in its tooltip; classes hold about as many zones each. "
                      "Below each alternative's maps of all purposes, its maps by purpose group (home-based work, "
                      "other home-based, non-home-based with the airport trips, trucks).");
  s.body += left_out(run, layer, drawing);
  if (drawing.paths.empty()) {
    s.body += paragraph("No internal zone of the region is in the layer: there are no maps to draw.");
    return s;
  }
  s.body += gis::shapes_svg(drawing);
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
    s.body += pair_maps(drawing, run.alternatives[p.alternative], *base, base_shown, shown);
    s.body += "</figure>\n";
  }
  return s;
}

}  // namespace mirab65::summary
