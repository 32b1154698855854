// Maps of values by zone as inline SVG: the layer projected into a view box once, each ring
// simplified to the drawing's resolution and rounded to whole units, then one filled shape per
// zone in each map, with a legend of classes.
#include <algorithm>
#include <cmath>

#include "chart/chart.h"
#include "gis/gis.h"

namespace mirab65::gis {

namespace {

// The view box: 2 units to a CSS pixel, so that whole units are the drawing's resolution on a
// screen of two device pixels to one.
constexpr double kShownWidth = 520;
constexpr double kUnits = 2;
constexpr double kMaxShownHeight = 560;
// The id of a zone's shape is this and the zone number; the grey of zones without a value.
constexpr const char* kShapePrefix = "zs";
constexpr const char* kBlank = "#e0e0e0";

// Douglas-Peucker: the points of [first, last] that keep the line within `tolerance` of the ring.
void simplify(const std::vector<Point>& p, size_t first, size_t last, double tolerance, std::vector<bool>& keep) {
  if (last <= first + 1) return;
  const double dx = p[last].x - p[first].x, dy = p[last].y - p[first].y;
  const double length = std::hypot(dx, dy);
  double farthest = -1;
  size_t at = first;
  for (size_t i = first + 1; i < last; ++i) {
    const double d = length > 0 ? std::fabs(dy * (p[i].x - p[first].x) - dx * (p[i].y - p[first].y)) / length
                                : std::hypot(p[i].x - p[first].x, p[i].y - p[first].y);
    if (d > farthest) farthest = d, at = i;
  }
  if (farthest <= tolerance) return;
  keep[at] = true;
  simplify(p, first, at, tolerance, keep);
  simplify(p, at, last, tolerance, keep);
}

// A ring in view box units as relative path data; every ring keeps at least three points, so
// that every zone is drawn however small.
std::string ring_path(const std::vector<Point>& projected) {
  std::vector<bool> keep(projected.size(), false);
  keep.front() = keep.back() = true;
  simplify(projected, 0, projected.size() - 1, 1.0, keep);
  std::vector<std::pair<long, long>> points;
  for (size_t i = 0; i < projected.size(); ++i) {
    if (!keep[i]) continue;
    const std::pair<long, long> q{std::lround(projected[i].x), std::lround(projected[i].y)};
    if (points.empty() || points.back() != q) points.push_back(q);
  }
  if (points.size() > 1 && points.back() == points.front()) points.pop_back();
  for (size_t i = 1; points.size() < 3 && i < projected.size(); ++i) {
    const std::pair<long, long> q{std::lround(projected[i].x), std::lround(projected[i].y)};
    points.push_back(q);
  }
  // Built in steps: g++ 12 warns falsely (-Wrestrict) about "M" + std::string once inlined here.
  std::string d = "M";
  d += std::to_string(points[0].first);
  d += ' ';
  d += std::to_string(points[0].second);
  for (size_t i = 1; i < points.size(); ++i) {
    d += i == 1 ? 'l' : ' ';
    d += std::to_string(points[i].first - points[i - 1].first);
    d += ' ';
    d += std::to_string(points[i].second - points[i - 1].second);
  }
  d += 'z';
  return d;
}

struct MapClass {
  double lo, hi;
  std::string color, label;
  double least = 0, most = 0;  // the lowest and highest value of the zones drawn in it
  size_t drawn = 0;            // how many zones are drawn in it
};

std::string number(double v) { return chart::format_number(v, std::fabs(v) < 10 && v != std::round(v) ? 1 : 0); }

// Up to `count` classes of about as many zones each over the sorted values.
std::vector<double> quantile_breaks(std::vector<double> values, size_t count) {
  std::sort(values.begin(), values.end());
  std::vector<double> breaks;
  for (size_t i = 1; i < count && !values.empty(); ++i) {
    const double b = values[std::min(values.size() - 1, values.size() * i / count)];
    if (breaks.empty() || b > breaks.back()) breaks.push_back(b);
  }
  return breaks;
}

// The classes' ranges and colours (their labels come from the zones drawn in them).
std::vector<MapClass> classes_of(const ZoneMap& m) {
  static const char* const blues[5] = {"#eff3ff", "#bdd7e7", "#6baed6", "#3182bd", "#08519c"};
  static const char* const falls[3] = {"#b2182b", "#ef8a62", "#fddbc7"};
  static const char* const rises[3] = {"#d1e5f0", "#67a9cf", "#2166ac"};
  std::vector<double> positive, negative;
  double lowest = 0, highest = 0;
  for (const auto& [zone, v] : m.values) {
    if (!std::isfinite(v)) continue;
    if (v > 0) positive.push_back(v);
    if (v < 0) negative.push_back(-v);
    lowest = std::min(lowest, v), highest = std::max(highest, v);
  }
  std::vector<MapClass> classes;
  const auto ranges = [&](std::vector<double> values, size_t count, bool down, const char* const* colors) {
    std::vector<double> breaks = quantile_breaks(values, count);
    std::vector<MapClass> out;
    double lo = 0;
    const double top = down ? -lowest : highest;
    for (size_t i = 0; i <= breaks.size(); ++i) {
      const double hi = i < breaks.size() ? breaks[i] : top;
      if (hi <= lo && i < breaks.size()) continue;
      const size_t shade = breaks.size() + 1 >= count ? i : i + (count - breaks.size() - 1);
      out.push_back({lo, hi, colors[std::min(shade, count - 1)], ""});
      lo = hi;
    }
    return out;
  };
  if (m.diverging) {
    if (!negative.empty()) {
      std::vector<MapClass> down = ranges(negative, 3, true, falls);
      std::reverse(down.begin(), down.end());
      for (size_t i = 0; i < down.size(); ++i) classes.push_back({-down[i].hi, -down[i].lo, falls[i + 3 - down.size()], ""});
    }
    classes.push_back({0, 0, "#f7f7f7", "no change"});
    if (!positive.empty())
      for (const MapClass& c : ranges(positive, 3, false, rises)) classes.push_back(c);
    return classes;
  }
  classes.push_back({0, 0, "#ffffff", "none"});
  if (!positive.empty())
    for (const MapClass& c : ranges(positive, 5, false, blues)) classes.push_back(c);
  return classes;
}

// The class of a value: zero in the class of none, others in the first class whose range holds
// them (lower end excluded, upper included; decreases the other way round).
MapClass* class_of(std::vector<MapClass>& classes, double v) {
  for (MapClass& c : classes) {
    if (v == 0 && c.lo == 0 && c.hi == 0) return &c;
    if (v > 0 && v > c.lo && v <= c.hi && c.hi > 0) return &c;
    if (v < 0 && v >= c.lo && v < c.hi && c.lo < 0) return &c;
  }
  return nullptr;
}

// A class's label from the values of its zones: one value, or the lowest and the highest, so
// that no two classes share a value ("+" before increases on a map of changes).
// A value as the legend and titles show it ("+" before an increase on a map of changes); built in
// steps for the g++ 12 warning named in ring_path.
std::string gis_number(double v, bool diverging) {
  std::string out = diverging && v > 0 ? "+" : "";
  out += number(v);
  return out;
}

std::string class_label(const MapClass& c, bool diverging) {
  if (!c.label.empty()) return c.label;
  return c.least == c.most ? gis_number(c.least, diverging)
                           : gis_number(c.least, diverging) + " to " + gis_number(c.most, diverging);
}

// A text that needs no escaping: printable ASCII without markup characters.
bool plain(const std::string& text) {
  for (char c : text)
    if (c < ' ' || c > '~' || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'') return false;
  return true;
}

}  // namespace

Drawing draw_layer(const ZoneLayer& layer, int zones) {
  Drawing d;
  d.zones = zones;
  // The extent of the region's zones alone.
  double min_x = 0, min_y = 0, max_x = -1, max_y = -1;
  bool any = false;
  for (const auto& [zone, polygons] : layer.zones) {
    if (zone < 1 || zone > zones) {
      d.left_out.push_back(zone);
      d.left_out_polygons += static_cast<int>(polygons.size());
      continue;
    }
    for (const Polygon& polygon : polygons)
      for (const Point& p : polygon.front()) {
        if (!any) min_x = max_x = p.x, min_y = max_y = p.y, any = true;
        min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
      }
  }
  if (!any) return d;
  const double mid = (min_y + max_y) / 2;
  const double squeeze = layer.geographic ? std::cos(mid * 3.14159265358979323846 / 180) : 1.0;
  const double dx = std::max((max_x - min_x) * squeeze, 1e-9), dy = std::max(max_y - min_y, 1e-9);
  const double shown = std::min(kShownWidth, kMaxShownHeight * dx / dy);
  const double scale = shown * kUnits / dx;
  d.shown_width = std::ceil(shown);
  d.width = std::ceil(dx * scale);
  d.height = std::ceil(dy * scale);
  for (const auto& [zone, polygons] : layer.zones) {
    if (zone < 1 || zone > zones) continue;
    std::string path;
    for (const Polygon& polygon : polygons)
      for (const Ring& ring : polygon) {
        std::vector<Point> projected;
        projected.reserve(ring.size());
        for (const Point& p : ring) projected.push_back({(p.x - min_x) * squeeze * scale, (max_y - p.y) * scale});
        path += ring_path(projected);
      }
    if (!path.empty()) d.paths[zone] = path;
  }
  return d;
}

std::string shapes_svg(const Drawing& drawing) {
  std::string out = "<svg class=\"zone-shapes\" xmlns=\"http://www.w3.org/2000/svg\" width=\"0\" height=\"0\" "
                    "aria-hidden=\"true\" style=\"position:absolute\"><defs>\n";
  out.reserve(out.size() + drawing.paths.size() * 64);
  for (const auto& [zone, path] : drawing.paths)
    out.append("<path id=\"").append(kShapePrefix).append(std::to_string(zone)).append("\" d=\"").append(path).append("\"/>\n");
  out += "</defs></svg>\n";
  return out;
}

namespace {

// The legend: a swatch and label for every fill that the map shows.
std::string legend(const std::vector<MapClass>& classes, bool diverging, size_t blank, const std::string& blank_label,
                   double top) {
  std::string out = "<g class=\"map-legend\" font-size=\"" + std::to_string(static_cast<int>(12 * kUnits)) + "\">\n";
  double y = top + 8 * kUnits;
  const auto row = [&](const std::string& color, const std::string& label) {
    out += "<rect x=\"0\" y=\"" + std::to_string(static_cast<long>(y)) + "\" width=\"" +
           std::to_string(static_cast<long>(20 * kUnits)) + "\" height=\"" + std::to_string(static_cast<long>(12 * kUnits)) +
           "\" fill=\"" + color + "\" stroke=\"#888\"/><text x=\"" + std::to_string(static_cast<long>(26 * kUnits)) +
           "\" y=\"" + std::to_string(static_cast<long>(y + 10 * kUnits)) + "\">" + chart::escape(label) + "</text>\n";
    y += 16 * kUnits;
  };
  for (const MapClass& c : classes)
    if (c.drawn > 0) row(c.color, class_label(c, diverging));
  if (blank > 0) row(kBlank, blank_label);
  return out + "</g>\n";
}

}  // namespace

std::string map_svg(const Drawing& drawing, const ZoneMap& m) {
  std::vector<MapClass> classes = classes_of(m);
  // Each drawn zone's class, and so the classes the legend shows and their values.
  std::vector<const MapClass*> of(drawing.paths.size(), nullptr);
  size_t blank = 0, k = 0;
  for (const auto& [zone, path] : drawing.paths) {
    const auto value = m.values.find(zone);
    MapClass* c = value == m.values.end() ? nullptr : class_of(classes, value->second);
    if (c) {
      c->least = c->drawn == 0 ? value->second : std::min(c->least, value->second);
      c->most = c->drawn == 0 ? value->second : std::max(c->most, value->second);
      ++c->drawn;
    } else {
      ++blank;
    }
    of[k++] = c;
  }
  size_t rows = blank > 0 ? 1 : 0;
  for (const MapClass& c : classes) rows += c.drawn > 0 ? 1 : 0;
  const double legend_h = 16 * kUnits * static_cast<double>(rows) + 8 * kUnits;
  const double height = drawing.height + legend_h;
  std::string out = "<div class=\"chart-box\" style=\"max-width:" + std::to_string(static_cast<long>(drawing.shown_width)) +
                    "px\">\n<p class=\"map-title\">" + chart::escape(m.title) + "</p>\n<svg class=\"chart map\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
                    std::to_string(static_cast<long>(drawing.width)) + " " + std::to_string(static_cast<long>(height)) +
                    "\" role=\"img\" aria-label=\"" + chart::escape(m.title) + "\" font-family=\"system-ui,sans-serif\">\n"
                    "<title>" + chart::escape(m.title) + "</title>\n<g stroke=\"#888\" stroke-width=\"0.6\" stroke-linejoin=\"round\">\n";
  out.reserve(out.size() + drawing.paths.size() * 96);
  k = 0;
  for (const auto& [zone, path] : drawing.paths) {
    const MapClass* c = of[k++];
    const std::string number = std::to_string(zone);
    out.append("<use href=\"#").append(kShapePrefix).append(number).append("\" data-zone=\"").append(number).append("\" fill=\"");
    out.append(c ? c->color : std::string(kBlank)).append("\"><title>");
    const auto tip = m.tips ? m.tips->find(zone) : std::map<int, std::string>::const_iterator();
    if (m.tips && tip != m.tips->end()) {
      out.append(plain(tip->second) ? tip->second : chart::escape(tip->second));
    } else {
      const auto value = m.values.find(zone);
      out.append("zone ").append(number).append(": ");
      out.append(value == m.values.end() ? chart::escape(m.blank) : gis_number(value->second, m.diverging));
    }
    out.append("</title></use>\n");
  }
  out += "</g>\n" + legend(classes, m.diverging, blank, m.blank, drawing.height);
  out += "</svg>\n</div>\n";
  return out;
}

}  // namespace mirab65::gis
