// The pieces every chart draws: its title, legend, axis titles, tick labels, grid and base line,
// and the chart that says "no data".
#include <algorithm>

#include "chart/chart_parts.h"

namespace mirab65::chart::parts {

// Builds a chart's frame from the top down on a shared Canvas: the title and legend each return
// the y where the next piece may start, and an empty one draws nothing and takes no row. Labels
// are cut to the room they have, while the full text goes along as the tooltip. Elements are
// appended in call order, so later calls paint over earlier ones.
double draw_title(Canvas& canvas, const std::string& title, double width) {
  if (title.empty()) return pad;
  Wrapped lines = wrap(title, width - 2 * pad, title_size, true, 3);
  double y = pad;
  for (const auto& line : lines.lines) {
    canvas.text(line, pad, y + title_size * 0.625, title_size, Anchor::start, 0, true, text_color, title);
    y += title_size * 1.25;
  }
  return y + 6;
}

constexpr double swatch = 14;
constexpr double legend_row = 20;

double draw_legend(Canvas& canvas, const std::vector<LegendEntry>& entries, double top, double width) {
  if (entries.empty()) return top;
  double right = width - pad;
  double x = pad, y = top;
  for (const auto& e : entries) {
    // An entry with the longest label allowed spans exactly from pad to right, so it fits a row of
    // its own.
    std::string label = fit(e.label, right - pad - swatch - 6, legend_size);
    double w = swatch + 6 + text_width(label, legend_size);
    // The x > pad test keeps the first entry of a row from wrapping, which would leave an empty
    // row.
    if (x > pad && x + w > right) {
      x = pad;
      y += legend_row;
    }
    double mid = y + legend_row / 2;
    if (e.dashed) {
      canvas.line(x, mid, x + swatch, mid, axis_color, 2, " stroke-dasharray=\"4 3\"");
    } else {
      canvas.rect(x, mid - swatch / 2, swatch, swatch, e.paint, e.edge);
    }
    canvas.text(label, x + swatch + 6, mid, legend_size, Anchor::start, 0, false, text_color, e.label);
    x += w + 18;
  }
  return y + legend_row + 4;
}

void draw_y_title(Canvas& canvas, const std::string& label, double top, double height) {
  if (label.empty()) return;
  // The text is turned by -90 degrees, so its length is limited by the plot's height, not a width.
  std::string shown = fit(label, height, axis_title_size);
  canvas.text(shown, pad + 0.6 * axis_title_size, top + height / 2, axis_title_size, Anchor::middle, -90, false,
              text_color, label);
}

void draw_x_title(Canvas& canvas, const std::string& label, double centre, double y, double width) {
  if (label.empty()) return;
  std::string shown = fit(label, width - 2 * pad, axis_title_size);
  // Measured after the cut, so half is at most width / 2 - pad and the clamp bounds stay in order,
  // given width >= 2 * pad.
  double half = text_width(shown, axis_title_size) / 2;
  centre = std::clamp(centre, pad + half, width - pad - half);
  canvas.text(shown, centre, y, axis_title_size, Anchor::middle, 0, false, text_color, label);
}

double y_title_room(const std::string& label) { return label.empty() ? 0 : axis_title_size * line_height + 8; }

std::vector<std::string> tick_labels(const Ticks& ticks) {
  std::vector<std::string> out;
  for (double v : ticks.values) out.push_back(format_number(v, ticks.decimals));
  return out;
}

double widest(const std::vector<std::string>& texts, double size) {
  double w = 0;
  for (const auto& t : texts) w = std::max(w, text_width(t, size));
  return w;
}

// Tries fewer ticks until the labels fit, measuring anew each time because the step and decimals
// may change. A length of 300 starts at 6 ticks.
Ticks fitted_ticks(double lo, double hi, double length, bool whole) {
  int most = std::max(2, static_cast<int>(length / 60) + 1);
  for (;; --most) {
    Ticks t = nice_ticks(lo, hi, most, whole);
    // Ends the loop even if labels still crowd, and keeps the division below from dividing by
    // zero.
    if (most == 2 || t.values.size() < 2) return t;
    double spacing = length / static_cast<double>(t.values.size() - 1);
    if (spacing >= widest(tick_labels(t), tick_size) + 12) return t;
  }
}

void draw_base_line(Canvas& canvas, const Ticks& ticks, double x1, double y1, double x2, double y2) {
  // Ticks ascend, so the first is the lowest; the list must not be empty.
  if (ticks.values.front() < 0) {
    canvas.line(x1, y1, x2, y2, "#111111", 1.2, " class=\"chart-zero\"");
  } else {
    canvas.line(x1, y1, x2, y2, axis_color, 1, " class=\"chart-axis\"");
  }
}

std::string no_data(const std::string& title, double width, Layout* layout) {
  Canvas canvas(layout);
  // Raised before the title is wrapped, so that title, box and view box share one width.
  width = std::max(width, 240.0);
  double top = draw_title(canvas, title, width);
  canvas.rect(pad, top, width - 2 * pad, 80, "#ffffff", " stroke=\"#cccccc\" stroke-dasharray=\"4 3\"");
  canvas.text("no data", width / 2, top + 40, axis_title_size, Anchor::middle, 0, false, muted_color);
  return canvas.svg(width, top + 80 + pad, title.empty() ? "no data" : title + ": no data");
}

}  // namespace mirab65::chart::parts
