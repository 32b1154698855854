// The bar chart: a bar per series in each category along the x axis, category labels level,
// wrapped in two lines or turned; series in clusters, categories in groups, a reference line.
#include <algorithm>
#include <cmath>

#include "chart/chart_parts.h"

namespace mirab65::chart {

using namespace parts;

namespace {

// Bars of a category in clusters, with a gap of this many bars between clusters.
constexpr double cluster_gap = 0.6;
// Longer turned category labels are shortened; their tooltip has them whole.
constexpr double turned_max = 240;

// The values of a chart: their range (zero and the reference line included) and the hash of the
// chart's data that names its pattern ids.
struct ValueRange {
  double lo = 0, hi = 0;
  bool any = false;
  bool reference = false;  // a reference line to draw
  IdHash hash;
};

// The value of series `s` in category `k`, when there is a usable one.
bool value_at(const BarChart& c, size_t s, size_t k, double& v) {
  if (k >= c.series[s].values.size()) return false;
  v = c.series[s].values[k];
  return usable(v);
}

ValueRange value_range(const BarChart& c) {
  ValueRange r;
  r.hash.add(c.title);
  for (const auto& name : c.categories) r.hash.add(name);
  for (size_t s = 0; s < c.series.size(); ++s) {
    r.hash.add(c.series[s].name);
    for (size_t k = 0; k < c.categories.size(); ++k) {
      double v;
      if (!value_at(c, s, k, v)) continue;
      r.any = true;
      r.lo = std::min(r.lo, v);
      r.hi = std::max(r.hi, v);
      r.hash.add(v);
    }
  }
  r.reference = c.reference && usable(c.reference->value);
  if (r.reference) {
    r.lo = std::min(r.lo, c.reference->value);
    r.hi = std::max(r.hi, c.reference->value);
  }
  return r;
}

// Where the chart's parts go across: the value axis on the left, then a slot per category.
struct Across {
  double left = 0, right = 0, plot_w = 0, slot = 0, width = 0;
  size_t per_cluster = 1;  // series in a cluster
  double bar_units = 1;    // bars and cluster gaps in a category
  bool turned = false;     // category labels turned by 45 degrees
  std::vector<std::vector<std::string>> label_lines;  // of each category
  double label_room = 0;   // below the axis, for the category labels and group labels
};

// Category labels: level when they fit their slot, else wrapped in two lines, else turned by
// 45 degrees (slots wide enough for the turned lines not to touch).
void lay_category_labels(const BarChart& c, Across& a) {
  const size_t categories = c.categories.size();
  a.label_lines.assign(categories, {});
  a.slot = a.plot_w / static_cast<double>(categories);
  size_t most_lines = 1;
  bool level = true;
  for (size_t k = 0; k < categories && level; ++k) {
    Wrapped w = wrap(c.categories[k], a.slot - 6, tick_size, false, 2);
    level = !w.cut;
    most_lines = std::max(most_lines, w.lines.size());
    a.label_lines[k] = w.lines;
  }
  if (level) {
    a.label_room = tick_gap + static_cast<double>(most_lines) * tick_size * line_height;
    return;
  }
  a.turned = true;
  const double turned_slot = tick_size * line_height / sqrt_half + 3;
  a.plot_w = std::max(a.plot_w, static_cast<double>(categories) * turned_slot);
  a.slot = a.plot_w / static_cast<double>(categories);
  double reach = 0, overhang = 0;
  for (size_t k = 0; k < categories; ++k) {
    std::string shown = fit(c.categories[k], turned_max, tick_size);
    a.label_lines[k] = {shown};
    double span = (text_width(shown, tick_size) + 0.6 * tick_size) * sqrt_half;
    reach = std::max(reach, span);
    overhang = std::max(overhang, span - (static_cast<double>(k) + 0.5) * a.slot - (a.left - pad));
  }
  a.left += std::max(0.0, overhang);
  a.label_room = tick_gap + 3 + reach;
}

// Groups of categories are drawn, in a row under the category labels, when they hold every
// category once.
bool drawn_groups(const BarChart& c) {
  bool grouped = !c.groups.empty();
  size_t count = 0;
  for (const auto& g : c.groups) {
    grouped = grouped && g.count >= 1;
    count += static_cast<size_t>(std::max(g.count, 0));
  }
  return grouped && count == c.categories.size();
}

// Widths: as wide a slot per category as the width allows; the chart grows when its bars or
// labels need more.
Across lay_across(const BarChart& c, double tick_w, bool grouped) {
  const size_t series = c.series.size();
  Across a;
  a.left = pad + y_title_room(c.y_label) + tick_w + 8;
  a.right = pad + 4;
  a.per_cluster = c.cluster > 1 ? static_cast<size_t>(c.cluster) : series;
  a.bar_units = static_cast<double>(series) +
                cluster_gap * static_cast<double>((series + a.per_cluster - 1) / a.per_cluster - 1);
  const double min_slot = std::max(12.0, a.bar_units * 3 / 0.8);
  a.plot_w = std::max(std::max(c.width, 240.0) - a.left - a.right, static_cast<double>(c.categories.size()) * min_slot);
  lay_category_labels(c, a);
  a.width = a.left + a.plot_w + a.right;
  if (grouped) a.label_room += 4 + tick_size * line_height;
  return a;
}

// How the series are painted: their fill and their colour in each category.
struct Paints {
  const BarChart& c;
  bool by_category;
  Fill fill(size_t s) const {
    Fill f = c.series[s].fill;
    if (f != Fill::automatic) return f;
    return by_category ? series_fill(s) : Fill::solid;
  }
  std::string color(size_t s, size_t k) const {
    const std::string& given = by_category ? c.category_colors[k] : c.series[s].color;
    return checked_color(given, series_color(s, c.series.size()));
  }
};

// The legend: the series, when there are several or one is patterned, and the reference line.
std::vector<LegendEntry> legend_of(const BarChart& c, const Paints& paints, Canvas& canvas, bool reference) {
  std::vector<LegendEntry> legend;
  const size_t series = c.series.size();
  bool patterned = false;
  for (size_t s = 0; s < series; ++s) patterned = patterned || paints.fill(s) != Fill::solid;
  if (series > 1 || patterned) {
    for (size_t s = 0; s < series; ++s) {
      std::string swatch_color = paints.by_category ? legend_neutral : paints.color(s, 0);
      auto [paint, edge] = canvas.paint(paints.fill(s), swatch_color, false);
      std::string name = c.series[s].name.empty() ? "series " + std::to_string(s + 1) : c.series[s].name;
      legend.push_back({name, paint, edge});
    }
  }
  if (reference && !c.reference->label.empty()) legend.push_back({c.reference->label, {}, {}, true});
  return legend;
}

// Bars: a group per category, 70% of the slot for one series, 80% for several.
template <class YOf>
void draw_bars(const BarChart& c, const Across& a, const Paints& paints, Canvas& canvas, YOf y_of) {
  const size_t series = c.series.size();
  const double group = a.slot * (series == 1 ? 0.7 : 0.8);
  const double bar = group / a.bar_units;
  const double inner = series > 1 ? std::min(2.0, bar * 0.2) : 0;
  const bool thin = bar - inner < 4;
  for (size_t k = 0; k < c.categories.size(); ++k) {
    double x0 = a.left + static_cast<double>(k) * a.slot + (a.slot - group) / 2;
    for (size_t s = 0; s < series; ++s) {
      double v;
      if (!value_at(c, s, k, v)) continue;
      auto [paint, edge] = canvas.paint(paints.fill(s), paints.color(s, k), thin);
      double y1 = y_of(v), y0 = y_of(0);
      std::string tip = c.categories[k];
      if (!c.series[s].name.empty()) tip += ", " + c.series[s].name;
      tip += ": " + value_text(v, c.value_decimals, c.value_unit);
      double place = static_cast<double>(s) + cluster_gap * static_cast<double>(s / a.per_cluster);
      canvas.rect(x0 + place * bar + inner / 2, std::min(y0, y1), bar - inner, std::fabs(y1 - y0), paint,
                  edge + " class=\"chart-bar\"", tip);
    }
  }
}

// Category labels under their slots, level or turned.
void draw_category_labels(const BarChart& c, const Across& a, Canvas& canvas, double bottom) {
  for (size_t k = 0; k < c.categories.size(); ++k) {
    double x = a.left + (static_cast<double>(k) + 0.5) * a.slot;
    if (a.turned) {
      canvas.text(a.label_lines[k][0], x, bottom + tick_gap + 3, tick_size, Anchor::end, -45, false, text_color,
                  c.categories[k]);
      continue;
    }
    for (size_t i = 0; i < a.label_lines[k].size(); ++i) {
      double mid = bottom + tick_gap + (static_cast<double>(i) + 0.5) * tick_size * line_height;
      canvas.text(a.label_lines[k][i], x, mid, tick_size, Anchor::middle, 0, false, text_color,
                  a.label_lines[k].size() > 1 ? c.categories[k] : std::string());
    }
  }
}

// Group labels centred under their categories, a line between two groups.
void draw_group_labels(const BarChart& c, const Across& a, Canvas& canvas, double bottom) {
  size_t first = 0;
  const double mid = bottom + a.label_room - tick_size * line_height / 2;
  for (const auto& g : c.groups) {
    const size_t count = static_cast<size_t>(g.count);
    const double x0 = a.left + static_cast<double>(first) * a.slot, x1 = x0 + static_cast<double>(count) * a.slot;
    if (first > 0) canvas.line(x0, bottom, x0, bottom + a.label_room, grid_color, 1, " class=\"chart-group\"");
    std::string shown = fit(g.label, x1 - x0 - 8, tick_size);
    if (!shown.empty()) canvas.text(shown, (x0 + x1) / 2, mid, tick_size, Anchor::middle, 0, false, text_color, g.label);
    first += count;
  }
}

}  // namespace

Fill series_fill(size_t index) {
  static const Fill order[6] = {Fill::solid, Fill::hatched, Fill::light, Fill::crosshatched, Fill::dotted, Fill::outline};
  return order[index % 6];
}

std::string bar_chart(const BarChart& c, Layout* layout) {
  const ValueRange range = value_range(c);
  if (!range.any) return no_data(c.title, c.width, layout);

  Canvas canvas(layout);
  canvas.set_prefix(range.hash.prefix(c.id));
  const double plot_h = std::max(c.plot_height, 80.0);
  const Ticks ticks = nice_ticks(range.lo, range.hi, static_cast<int>(plot_h / 40) + 1);
  const bool grouped = drawn_groups(c);
  const Across a = lay_across(c, widest(tick_labels(ticks), tick_size), grouped);

  // Heights, top down.
  double y = draw_title(canvas, c.title, a.width);
  const Paints paints{c, !c.category_colors.empty() && c.category_colors.size() == c.categories.size()};
  y = draw_legend(canvas, legend_of(c, paints, canvas, range.reference), y, a.width);
  const double top = y + 10;
  const double bottom = top + plot_h;
  const double height = bottom + a.label_room + (c.x_label.empty() ? 0 : 6 + axis_title_size * line_height) + pad;

  const double t_lo = ticks.values.front(), t_hi = ticks.values.back();
  auto y_of = [&](double v) { return top + (t_hi - v) / (t_hi - t_lo) * plot_h; };
  draw_y_grid(canvas, ticks, a.left, a.left + a.plot_w, y_of);
  draw_bars(c, a, paints, canvas, y_of);
  draw_base_line(canvas, ticks, a.left, y_of(0), a.left + a.plot_w, y_of(0));
  if (range.reference) {
    double ry = y_of(c.reference->value);
    canvas.line(a.left, ry, a.left + a.plot_w, ry, "#111111", 1.5, " stroke-dasharray=\"6 4\" class=\"chart-ref\"");
  }
  draw_category_labels(c, a, canvas, bottom);
  if (grouped) draw_group_labels(c, a, canvas, bottom);
  draw_y_title(canvas, c.y_label, top, plot_h);
  draw_x_title(canvas, c.x_label, a.left + a.plot_w / 2, bottom + a.label_room + 6 + axis_title_size * line_height / 2,
               a.width);
  return canvas.svg(a.width, height, c.title);
}

}  // namespace mirab65::chart
