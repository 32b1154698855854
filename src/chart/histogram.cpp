// The histogram: the counts of bins as bars side by side on a value axis.
#include <algorithm>
#include <cmath>

#include "chart/chart_parts.h"

namespace mirab65::chart {

using namespace parts;

// Works in two stages: the ticks and margins are settled first, because the scales x_of and y_of
// need them, and only then is anything drawn. Counts that are not usable lose their bar, but the
// rest of the chart stands.
std::string histogram(const Histogram& c, Layout* layout) {
  const auto& edges = c.bins.edges;
  const auto& counts = c.bins.counts;
  // A chart of n counts needs n + 1 edges that rise strictly, so that each bin has a width above
  // zero. Two equal edges are enough to get the no_data picture.
  bool valid = counts.size() >= 1 && edges.size() == counts.size() + 1;
  for (size_t i = 0; valid && i < edges.size(); ++i)
    valid = usable(edges[i]) && (i == 0 || edges[i] > edges[i - 1]);
  if (!valid) return no_data(c.title, c.width, layout);

  IdHash hash;
  hash.add(c.title);
  double most = 0;
  bool whole = true;
  for (size_t i = 0; i < counts.size(); ++i) {
    if (!usable(counts[i])) continue;
    most = std::max(most, counts[i]);
    whole = whole && counts[i] == std::floor(counts[i]);
    hash.add(counts[i]);
  }
  for (double e : edges) hash.add(e);

  Canvas canvas(layout);
  canvas.set_prefix(hash.prefix(c.id));
  const double width = std::max(c.width, 240.0);
  const double plot_h = std::max(c.plot_height, 80.0);
  // Asks for one tick per 40 units of height and one more: a plot 80 high asks for 3, one 200 high
  // for 6.
  const Ticks y_ticks = nice_ticks(0, most, static_cast<int>(plot_h / 40) + 1, whole);
  double left = pad + y_title_room(c.y_label) + widest(tick_labels(y_ticks), tick_size) + 8;
  double right = pad + 4;
  Ticks x_ticks;
  // Ticks and right margin depend on each other: the ticks are fitted to the width between the
  // margins, and the margin must hold half of the last tick's label. The first pass finds a
  // margin, the second fits the ticks again to the width that is left.
  for (int pass = 0; pass < 2; ++pass) {
    x_ticks = fitted_ticks(edges.front(), edges.back(), width - left - right, false);
    right = std::max(right, pad + text_width(tick_labels(x_ticks).back(), tick_size) / 2);
  }
  const double plot_w = width - left - right;

  double top = draw_title(canvas, c.title, width) + 10;
  const double bottom = top + plot_h;
  const double y_lo = y_ticks.values.front(), y_hi = y_ticks.values.back();
  const double x_lo = x_ticks.values.front(), x_hi = x_ticks.values.back();
  // Heights count downwards from the top, so the highest tick lands on `top`. With ticks from 0 to
  // 20, top 30 and plot_h 100, the value 5 lands at 30 + 15 / 20 * 100 = 105.
  auto y_of = [&](double v) { return top + (y_hi - v) / (y_hi - y_lo) * plot_h; };
  auto x_of = [&](double v) { return left + (v - x_lo) / (x_hi - x_lo) * plot_w; };
  draw_y_grid(canvas, y_ticks, left, left + plot_w, y_of);

  // Edge labels in tooltips with as many decimals as the edges need.
  int decimals = 0;
  // `decimals` is carried from edge to edge and only grows, so it ends at what the most demanding
  // edge needs: 0, 0.5 and 1.25 give 2. The tolerance absorbs the rounding of binary fractions,
  // and the limit of 10 bounds the loop.
  for (double e : edges)
    while (decimals < 10 && std::fabs(e * power_of_ten(decimals) - std::round(e * power_of_ten(decimals))) >
                                1e-6 * std::max(1.0, std::fabs(e * power_of_ten(decimals))))
      ++decimals;
  const std::string color = checked_color(c.color, series_color(0, 1));
  for (size_t i = 0; i < counts.size(); ++i) {
    if (!usable(counts[i])) continue;
    double x0 = x_of(edges[i]), x1 = x_of(edges[i + 1]);
    // A bar wider than 5 gives up half a unit on either side: one from 40 to 60 is drawn from
    // 40.5, 19 wide. Narrower bars keep their full width and touch.
    double gap = x1 - x0 > 5 ? 1 : 0;
    std::string tip = format_number(edges[i], decimals) + " to " + format_number(edges[i + 1], decimals) + ": " +
                      value_text(counts[i], -1, c.count_unit.empty() ? "" : " " + c.count_unit);
    canvas.rect(x0 + gap / 2, y_of(counts[i]), x1 - x0 - gap, y_of(0) - y_of(counts[i]), color, " class=\"chart-bar\"",
                tip);
  }
  draw_base_line(canvas, y_ticks, left, bottom, left + plot_w, bottom);
  auto x_texts = tick_labels(x_ticks);
  for (size_t i = 0; i < x_ticks.values.size(); ++i) {
    double x = x_of(x_ticks.values[i]);
    canvas.line(x, bottom, x, bottom + 4, axis_color, 1);
    canvas.text(x_texts[i], x, bottom + tick_gap + 0.6 * tick_size, tick_size, Anchor::middle, 0, false, muted_color);
  }
  draw_y_title(canvas, c.y_label, top, plot_h);
  double label_room = tick_gap + tick_size * line_height;
  draw_x_title(canvas, c.x_label, left + plot_w / 2, bottom + label_room + 6 + axis_title_size * line_height / 2, width);
  double height = bottom + label_room + (c.x_label.empty() ? 0 : 6 + axis_title_size * line_height) + pad;
  return canvas.svg(width, height, c.title);
}

}  // namespace mirab65::chart
