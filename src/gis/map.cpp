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
      for (size_t i = 0; i < down.size(); ++i) {
        MapClass c{-down[i].hi, -down[i].lo, falls[i + 3 - down.size()], ""};
        c.label = "from " + number(c.lo) + " to " + number(c.hi);
        classes.push_back(c);
      }
    }
    classes.push_back({0, 0, "#f7f7f7", "no change"});
    if (!positive.empty())
      for (MapClass c : ranges(positive, 3, false, rises)) {
        c.label = "from +" + number(c.lo) + " to +" + number(c.hi);
        classes.push_back(c);
      }
    return classes;
  }
  classes.push_back({0, 0, "#ffffff", "none"});
  if (!positive.empty())
    for (MapClass c : ranges(positive, 5, false, blues)) {
      c.label = number(c.lo) + " to " + number(c.hi);
      classes.push_back(c);
    }
  return classes;
}

// The class of a value: zero in the class of none, others in the first class whose range holds
// them (lower end excluded, upper included; decreases the other way round).
const MapClass* class_of(const std::vector<MapClass>& classes, double v) {
  for (const MapClass& c : classes) {
    if (v == 0 && c.lo == 0 && c.hi == 0) return &c;
    if (v > 0 && v > c.lo && v <= c.hi && c.hi > 0) return &c;
    if (v < 0 && v >= c.lo && v < c.hi && c.lo < 0) return &c;
  }
  return nullptr;
}

// A text that needs no escaping: printable ASCII without markup characters.
bool plain(const std::string& text) {
  for (char c : text)
    if (c < ' ' || c > '~' || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'') return false;
  return true;
}

}  // namespace

Drawing draw_layer(const ZoneLayer& layer) {
  Drawing d;
  const double mid = (layer.min_y + layer.max_y) / 2;
  const double squeeze = layer.geographic ? std::cos(mid * 3.14159265358979323846 / 180) : 1.0;
  const double dx = std::max((layer.max_x - layer.min_x) * squeeze, 1e-9), dy = std::max(layer.max_y - layer.min_y, 1e-9);
  const double shown = std::min(kShownWidth, kMaxShownHeight * dx / dy);
  const double scale = shown * kUnits / dx;
  d.shown_width = std::ceil(shown);
  d.width = std::ceil(dx * scale);
  d.height = std::ceil(dy * scale);
  for (const auto& [zone, polygons] : layer.zones) {
    std::string path;
    for (const Polygon& polygon : polygons)
      for (const Ring& ring : polygon) {
        std::vector<Point> projected;
        projected.reserve(ring.size());
        for (const Point& p : ring) projected.push_back({(p.x - layer.min_x) * squeeze * scale, (layer.max_y - p.y) * scale});
        path += ring_path(projected);
      }
    if (!path.empty()) d.paths[zone] = path;
  }
  return d;
}

std::string map_svg(const Drawing& drawing, const ZoneMap& m) {
  const std::vector<MapClass> classes = classes_of(m);
  const double legend_row = 16 * kUnits, legend_h = legend_row * static_cast<double>(classes.size()) + 8 * kUnits;
  const double height = drawing.height + legend_h;
  std::string out = "<div class=\"chart-box\" style=\"max-width:" + std::to_string(static_cast<long>(drawing.shown_width)) +
                    "px\">\n<p class=\"map-title\">" + chart::escape(m.title) + "</p>\n<svg class=\"chart map\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
                    std::to_string(static_cast<long>(drawing.width)) + " " + std::to_string(static_cast<long>(height)) +
                    "\" role=\"img\" aria-label=\"" + chart::escape(m.title) + "\" font-family=\"system-ui,sans-serif\">\n"
                    "<title>" + chart::escape(m.title) + "</title>\n<g stroke=\"#888\" stroke-width=\"0.6\" stroke-linejoin=\"round\">\n";
  out.reserve(out.size() + drawing.paths.size() * 96);
  const std::string none = "zone ";
  for (const auto& [zone, path] : drawing.paths) {
    const auto value = m.values.find(zone);
    const MapClass* c = value == m.values.end() ? nullptr : class_of(classes, value->second);
    const auto tip = m.tips ? m.tips->find(zone) : std::map<int, std::string>::const_iterator();
    const std::string number = std::to_string(zone);
    out.append("<path data-zone=\"").append(number).append("\" fill=\"");
    out.append(c ? c->color : std::string("#e0e0e0")).append("\" d=\"").append(path).append("\"><title>");
    if (!m.tips || tip == m.tips->end()) {
      out.append(none).append(number).append(": no value");
    } else if (plain(tip->second)) {
      out.append(tip->second);
    } else {
      out.append(chart::escape(tip->second));
    }
    out.append("</title></path>\n");
  }
  out += "</g>\n<g class=\"map-legend\" font-size=\"" + std::to_string(static_cast<int>(12 * kUnits)) + "\">\n";
  double y = drawing.height + 8 * kUnits;
  for (const MapClass& c : classes) {
    out += "<rect x=\"0\" y=\"" + std::to_string(static_cast<long>(y)) + "\" width=\"" + std::to_string(static_cast<long>(20 * kUnits)) +
           "\" height=\"" + std::to_string(static_cast<long>(12 * kUnits)) + "\" fill=\"" + c.color +
           "\" stroke=\"#888\"/><text x=\"" + std::to_string(static_cast<long>(26 * kUnits)) + "\" y=\"" +
           std::to_string(static_cast<long>(y + 10 * kUnits)) + "\">" + chart::escape(c.label) + "</text>\n";
    y += legend_row;
  }
  out += "</g>\n</svg>\n</div>\n";
  return out;
}

}  // namespace mirab65::gis
