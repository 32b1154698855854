// The bar chart: a bar per series in each category along the x axis, category labels level,
// wrapped in two lines or turned; series in clusters, categories in groups, a reference line.
#include <algorithm>
#include <cmath>

#include "chart/chart_parts.h"

namespace mirab65::chart {

using namespace parts;

std::string bar_chart(const BarChart& c, Layout* layout) {
  const size_t categories = c.categories.size();
  const size_t series = c.series.size();
  auto value_at = [&](size_t s, size_t k, double& v) {
    if (k >= c.series[s].values.size()) return false;
    v = c.series[s].values[k];
    return usable(v);
  };
  double lo = 0, hi = 0;
  bool any = false;
  IdHash hash;
  hash.add(c.title);
  for (const auto& name : c.categories) hash.add(name);
  for (size_t s = 0; s < series; ++s) {
    hash.add(c.series[s].name);
    for (size_t k = 0; k < categories; ++k) {
      double v;
      if (!value_at(s, k, v)) continue;
      any = true;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      hash.add(v);
    }
  }
  if (!any) return no_data(c.title, c.width, layout);
  bool reference = c.reference && usable(c.reference->value);
  if (reference) {
    lo = std::min(lo, c.reference->value);
    hi = std::max(hi, c.reference->value);
  }

  Canvas canvas(layout);
  canvas.set_prefix(hash.prefix(c.id));
  const double plot_h = std::max(c.plot_height, 80.0);
  const Ticks ticks = nice_ticks(lo, hi, static_cast<int>(plot_h / 40) + 1);
  const double tick_w = widest(tick_labels(ticks), tick_size);

  // Widths: the value axis on the left, then as wide a slot per category as the width allows;
  // the chart grows when its bars or labels need more.
  double width = std::max(c.width, 240.0);
  double left = pad + y_title_room(c.y_label) + tick_w + 8;
  const double right = pad + 4;
  // Bars of a category in clusters of `cluster` series, with a gap of 0.6 bar between clusters.
  const size_t per_cluster = c.cluster > 1 ? static_cast<size_t>(c.cluster) : series;
  const double cluster_gap = 0.6;
  const double bar_units =
      static_cast<double>(series) + cluster_gap * static_cast<double>((series + per_cluster - 1) / per_cluster - 1);
  const double min_slot = std::max(12.0, bar_units * 3 / 0.8);
  double plot_w = std::max(width - left - right, static_cast<double>(categories) * min_slot);

  // Category labels: level when they fit their slot, else wrapped in two lines, else turned by
  // 45 degrees (slots wide enough for the turned lines not to touch).
  enum class Mode { level, turned } mode = Mode::level;
  std::vector<std::vector<std::string>> label_lines(categories);
  double slot = plot_w / static_cast<double>(categories);
  size_t most_lines = 1;
  bool level = true;
  for (size_t k = 0; k < categories && level; ++k) {
    Wrapped w = wrap(c.categories[k], slot - 6, tick_size, false, 2);
    level = !w.cut;
    most_lines = std::max(most_lines, w.lines.size());
    label_lines[k] = w.lines;
  }
  const double turned_slot = tick_size * line_height / sqrt_half + 3;
  const double turned_max = 240;  // longer labels are shortened; their tooltip has them whole
  double label_room = 0;          // below the axis, for the category labels
  if (level) {
    label_room = tick_gap + static_cast<double>(most_lines) * tick_size * line_height;
  } else {
    mode = Mode::turned;
    plot_w = std::max(plot_w, static_cast<double>(categories) * turned_slot);
    slot = plot_w / static_cast<double>(categories);
    double reach = 0, overhang = 0;
    for (size_t k = 0; k < categories; ++k) {
      std::string shown = fit(c.categories[k], turned_max, tick_size);
      label_lines[k] = {shown};
      double span = (text_width(shown, tick_size) + 0.6 * tick_size) * sqrt_half;
      reach = std::max(reach, span);
      overhang = std::max(overhang, span - (static_cast<double>(k) + 0.5) * slot - (left - pad));
    }
    left += std::max(0.0, overhang);
    label_room = tick_gap + 3 + reach;
  }
  width = left + plot_w + right;

  // Groups of categories: a row of labels under the category labels, when the groups hold every
  // category once.
  bool grouped = !c.groups.empty();
  size_t grouped_count = 0;
  for (const auto& g : c.groups) {
    grouped = grouped && g.count >= 1;
    grouped_count += static_cast<size_t>(std::max(g.count, 0));
  }
  grouped = grouped && grouped_count == categories;
  const double group_room = grouped ? 4 + tick_size * line_height : 0;
  label_room += group_room;

  // Heights, top down.
  double y = draw_title(canvas, c.title, width);
  std::vector<LegendEntry> legend;
  const bool by_category = !c.category_colors.empty() && c.category_colors.size() == categories;
  auto fill_of = [&](size_t s) {
    Fill f = c.series[s].fill;
    if (f != Fill::automatic) return f;
    if (!by_category) return Fill::solid;
    static const Fill order[6] = {Fill::solid, Fill::hatched, Fill::light, Fill::crosshatched, Fill::dotted, Fill::outline};
    return order[s % 6];
  };
  auto color_of = [&](size_t s, size_t k) {
    const std::string& given = by_category ? c.category_colors[k] : c.series[s].color;
    return checked_color(given, series_color(s, series));
  };
  bool patterned = false;
  for (size_t s = 0; s < series; ++s) patterned = patterned || fill_of(s) != Fill::solid;
  if (series > 1 || patterned) {
    for (size_t s = 0; s < series; ++s) {
      std::string swatch_color = by_category ? legend_neutral : color_of(s, 0);
      auto [paint, edge] = canvas.paint(fill_of(s), swatch_color, false);
      std::string name = c.series[s].name.empty() ? "series " + std::to_string(s + 1) : c.series[s].name;
      legend.push_back({name, paint, edge});
    }
  }
  if (reference && !c.reference->label.empty()) legend.push_back({c.reference->label, {}, {}, true});
  y = draw_legend(canvas, legend, y, width);
  const double top = y + 10;
  const double bottom = top + plot_h;
  const double height = bottom + label_room + (c.x_label.empty() ? 0 : 6 + axis_title_size * line_height) + pad;

  const double t_lo = ticks.values.front(), t_hi = ticks.values.back();
  auto y_of = [&](double v) { return top + (t_hi - v) / (t_hi - t_lo) * plot_h; };
  draw_y_grid(canvas, ticks, left, left + plot_w, y_of);

  // Bars: a group per category, 70% of the slot for one series, 80% for several.
  const double group = slot * (series == 1 ? 0.7 : 0.8);
  const double bar = group / bar_units;
  const double inner = series > 1 ? std::min(2.0, bar * 0.2) : 0;
  const bool thin = bar - inner < 4;
  for (size_t k = 0; k < categories; ++k) {
    double x0 = left + static_cast<double>(k) * slot + (slot - group) / 2;
    for (size_t s = 0; s < series; ++s) {
      double v;
      if (!value_at(s, k, v)) continue;
      auto [paint, edge] = canvas.paint(fill_of(s), color_of(s, k), thin);
      double y1 = y_of(v), y0 = y_of(0);
      std::string tip = c.categories[k];
      if (!c.series[s].name.empty()) tip += ", " + c.series[s].name;
      tip += ": " + value_text(v, c.value_decimals, c.value_unit);
      double place = static_cast<double>(s) + cluster_gap * static_cast<double>(s / per_cluster);
      canvas.rect(x0 + place * bar + inner / 2, std::min(y0, y1), bar - inner, std::fabs(y1 - y0), paint,
                  edge + " class=\"chart-bar\"", tip);
    }
  }
  draw_base_line(canvas, ticks, left, y_of(0), left + plot_w, y_of(0));
  if (reference) {
    double ry = y_of(c.reference->value);
    canvas.line(left, ry, left + plot_w, ry, "#111111", 1.5, " stroke-dasharray=\"6 4\" class=\"chart-ref\"");
  }

  // Category labels and axis titles.
  for (size_t k = 0; k < categories; ++k) {
    double x = left + (static_cast<double>(k) + 0.5) * slot;
    if (mode == Mode::turned) {
      canvas.text(label_lines[k][0], x, bottom + tick_gap + 3, tick_size, Anchor::end, -45, false, text_color,
                  c.categories[k]);
      continue;
    }
    for (size_t i = 0; i < label_lines[k].size(); ++i) {
      double mid = bottom + tick_gap + (static_cast<double>(i) + 0.5) * tick_size * line_height;
      canvas.text(label_lines[k][i], x, mid, tick_size, Anchor::middle, 0, false, text_color,
                  label_lines[k].size() > 1 ? c.categories[k] : std::string());
    }
  }
  // Group labels centred under their categories, a line between two groups.
  if (grouped) {
    size_t first = 0;
    const double mid = bottom + label_room - tick_size * line_height / 2;
    for (const auto& g : c.groups) {
      const size_t count = static_cast<size_t>(g.count);
      const double x0 = left + static_cast<double>(first) * slot, x1 = x0 + static_cast<double>(count) * slot;
      if (first > 0) canvas.line(x0, bottom, x0, bottom + label_room, grid_color, 1, " class=\"chart-group\"");
      std::string shown = fit(g.label, x1 - x0 - 8, tick_size);
      if (!shown.empty()) canvas.text(shown, (x0 + x1) / 2, mid, tick_size, Anchor::middle, 0, false, text_color, g.label);
      first += count;
    }
  }
  draw_y_title(canvas, c.y_label, top, plot_h);
  draw_x_title(canvas, c.x_label, left + plot_w / 2, bottom + label_room + 6 + axis_title_size * line_height / 2, width);
  return canvas.svg(width, height, c.title);
}

}  // namespace mirab65::chart
