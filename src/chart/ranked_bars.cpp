// Ranked bars: horizontal bars, largest value on top, with their labels and values.
#include <algorithm>
#include <cmath>

#include "chart/chart_parts.h"

namespace mirab65::chart {

using namespace parts;

namespace {

// The items with a usable value, largest on top, and the hash of the chart's data.
std::vector<RankedItem> ranked_items(const RankedBars& c, IdHash& hash) {
  std::vector<RankedItem> items;
  hash.add(c.title);
  for (const auto& item : c.items) {
    if (!usable(item.value)) continue;
    items.push_back(item);
    hash.add(item.label);
    hash.add(item.value);
  }
  std::stable_sort(items.begin(), items.end(), [](const RankedItem& a, const RankedItem& b) { return a.value > b.value; });
  return items;
}

// Where the parts go across: the item labels, the plot, the values at the ends of the bars.
struct Across {
  double lo = 0, hi = 0;
  double label_w = 0, left = 0, right = 0, plot_w = 0;
  std::vector<std::string> labels, values;  // as shown
  Ticks ticks;
};

// Left of the plot: the item labels, then room for the values at the ends of negative bars;
// right of it: room for the values of positive bars and for the last tick label.
Across lay_across(const RankedBars& c, const std::vector<RankedItem>& items, double width) {
  Across a;
  double positive_w = 0, negative_w = 0;
  for (const auto& item : items) {
    a.lo = std::min(a.lo, item.value);
    a.hi = std::max(a.hi, item.value);
    a.labels.push_back(fit(item.label, width * 0.35, tick_size));
    a.label_w = std::max(a.label_w, text_width(a.labels.back(), tick_size));
    a.values.push_back(value_text(item.value, c.value_decimals, c.value_unit));
    double w = c.show_values ? text_width(a.values.back(), tick_size) + 6 : 0;
    if (item.value < 0) {
      negative_w = std::max(negative_w, w);
    } else {
      positive_w = std::max(positive_w, w);
    }
  }
  a.left = pad + a.label_w + 10 + negative_w;
  a.right = pad + positive_w;
  for (int pass = 0; pass < 2; ++pass) {
    a.ticks = fitted_ticks(a.lo, a.hi, width - a.left - a.right, false);
    auto texts = tick_labels(a.ticks);
    a.left = std::max(a.left, pad + text_width(texts.front(), tick_size) / 2);
    a.right = std::max(a.right, pad + text_width(texts.back(), tick_size) / 2);
  }
  a.plot_w = width - a.left - a.right;
  return a;
}

}  // namespace

std::string ranked_bars(const RankedBars& c, Layout* layout) {
  IdHash hash;
  const std::vector<RankedItem> items = ranked_items(c, hash);
  if (items.empty()) return no_data(c.title, c.width, layout);

  Canvas canvas(layout);
  canvas.set_prefix(hash.prefix(c.id));
  const double width = std::max(c.width, 240.0);
  const Across a = lay_across(c, items, width);
  const double row = 24, bar = 16;

  double top = draw_title(canvas, c.title, width) + 4;
  const double plot_h = row * static_cast<double>(items.size());
  const double bottom = top + plot_h;
  const double t_lo = a.ticks.values.front(), t_hi = a.ticks.values.back();
  auto x_of = [&](double v) { return a.left + (v - t_lo) / (t_hi - t_lo) * a.plot_w; };

  auto texts = tick_labels(a.ticks);
  for (size_t i = 0; i < a.ticks.values.size(); ++i) {
    double x = x_of(a.ticks.values[i]);
    if (a.ticks.values[i] != 0) canvas.line(x, top, x, bottom, grid_color, 1, " class=\"chart-grid\"");
    canvas.text(texts[i], x, bottom + tick_gap + 0.6 * tick_size, tick_size, Anchor::middle, 0, false, muted_color);
  }
  const std::string fallback = checked_color(c.color, series_color(0, 1));
  for (size_t i = 0; i < items.size(); ++i) {
    double mid = top + (static_cast<double>(i) + 0.5) * row;
    double x0 = x_of(0), x1 = x_of(items[i].value);
    const std::string color = checked_color(items[i].color, fallback);
    canvas.rect(std::min(x0, x1), mid - bar / 2, std::fabs(x1 - x0), bar, color,
                " stroke=\"" + darken(color, 0.7) + "\" stroke-width=\"0.8\" class=\"chart-bar\"",
                items[i].label + ": " + a.values[i]);
    canvas.text(a.labels[i], pad + a.label_w, mid, tick_size, Anchor::end, 0, false, text_color, items[i].label);
    if (c.show_values) {
      bool negative = items[i].value < 0;
      canvas.text(a.values[i], negative ? x1 - 4 : x1 + 4, mid, tick_size, negative ? Anchor::end : Anchor::start, 0,
                  false, muted_color);
    }
  }
  draw_base_line(canvas, a.ticks, x_of(0), top, x_of(0), bottom);
  double label_room = tick_gap + tick_size * line_height;
  draw_x_title(canvas, c.x_label, a.left + a.plot_w / 2, bottom + label_room + 6 + axis_title_size * line_height / 2, width);
  double height = bottom + label_room + (c.x_label.empty() ? 0 : 6 + axis_title_size * line_height) + pad;
  return canvas.svg(width, height, c.title);
}

}  // namespace mirab65::chart
