// The pieces the charts of chart.h share: layout sizes and colours, numbers, colours and text
// measured for the SVG, the canvas the elements are written on, and the frame every chart draws.
#pragma once

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chart/chart.h"

namespace mirab65::chart::parts {

// Values beyond this are left out of a chart: an axis of such numbers is no use to anyone, and
// the arithmetic of the layout stays well inside double precision.
inline constexpr double largest_value = 1e15;

inline constexpr double pad = 12;           // blank border of the view box
inline constexpr double title_size = 16;
inline constexpr double axis_title_size = 13;
inline constexpr double tick_size = 12;
inline constexpr double legend_size = 12;
inline constexpr double line_height = 1.2;  // of a line, in font sizes
inline constexpr double tick_gap = 9;       // from the axis line to the top of the labels under it
inline constexpr double sqrt_half = 0.70710678118654752;

inline constexpr const char* text_color = "#222222";
inline constexpr const char* muted_color = "#555555";
inline constexpr const char* grid_color = "#dddddd";
inline constexpr const char* axis_color = "#444444";
inline constexpr const char* legend_neutral = "#666666";

// ---- numbers (chart_numbers.cpp) ------------------------------------------------------------

bool usable(double v);

// A coordinate or length of the SVG: at most two decimals, no exponent, no "-0".
std::string num(double v);

double power_of_ten(int e);

// A value shown alone (a tooltip, a value at the end of a bar) with its unit. With `decimals`
// below zero: whole numbers and large values without decimals, small values with three
// significant digits, trailing zeros dropped.
std::string value_text(double v, int decimals, const std::string& unit);

// ---- colours (chart_colors.cpp) -------------------------------------------------------------

// A colour given by the caller when it is "#rrggbb" or "#rgb", else `fallback`: whatever lands in
// an attribute stays a colour.
std::string checked_color(const std::string& color, const std::string& fallback);

// `share` of the colour, the rest white.
std::string tint(const std::string& color, double share);

std::string darken(const std::string& color, double share);

// Series without a colour of their own take a teal ramp, dark to light: a hue no purpose has,
// and an order that suits ordered series (0, 1, 2+ workers).
std::string series_color(size_t index, size_t count);

// ---- text (chart_text.cpp) ------------------------------------------------------------------

// The text cut at whole characters to `max_width`, ending with an ellipsis when cut; empty when
// not even the ellipsis fits.
std::string fit(std::string_view text, double max_width, double size, bool bold = false);

struct Wrapped {
  std::vector<std::string> lines;
  bool cut = false;  // a word or the end of the text did not fit
};

// Words (split at spaces) laid greedily into at most `max_lines` lines of `max_width`.
Wrapped wrap(std::string_view text, double max_width, double size, bool bold, int max_lines);

// ---- the SVG being written ------------------------------------------------------------------

enum class Anchor { start, middle, end };

// Collects the elements of one chart and the boxes of its texts.
class Canvas {
 public:
  explicit Canvas(Layout* layout) : layout_(layout) {
    if (layout_) *layout_ = Layout{};
  }

  // A line of text whose box is centred vertically on y, anchored at x, turned by `angle`
  // degrees (clockwise, as SVG turns) about (x, y). `tooltip` adds a <title> (the full text of a
  // shortened label).
  void text(const std::string& s, double x, double y, double size, Anchor anchor, double angle = 0,
            bool bold = false, std::string_view fill = text_color, const std::string& tooltip = {}) {
    if (s.empty()) return;
    double baseline = 0.35 * size;  // centres the box [baseline - 0.95 size, baseline + 0.25 size]
    body_ += "<text";
    if (angle == 0) {
      body_ += " x=\"" + num(x) + "\" y=\"" + num(y + baseline) + "\"";
    } else {
      body_ += " transform=\"translate(" + num(x) + " " + num(y) + ") rotate(" + num(angle) + ")\" y=\"" +
               num(baseline) + "\"";
    }
    if (anchor != Anchor::start) body_ += anchor == Anchor::middle ? " text-anchor=\"middle\"" : " text-anchor=\"end\"";
    if (size != tick_size) body_ += " font-size=\"" + num(size) + "\"";
    if (bold) body_ += " font-weight=\"bold\"";
    if (fill != text_color) body_ += " fill=\"" + std::string(fill) + "\"";
    body_ += ">";
    if (!tooltip.empty() && tooltip != s) body_ += "<title>" + escape(tooltip) + "</title>";
    body_ += escape(s) + "</text>\n";

    if (!layout_) return;
    double w = text_width(s, size, bold);
    double x0 = anchor == Anchor::start ? 0 : anchor == Anchor::middle ? -w / 2 : -w;
    double half = 0.6 * size;
    const double local[4][2] = {{x0, -half}, {x0 + w, -half}, {x0 + w, half}, {x0, half}};
    double turn = angle * 3.14159265358979323846 / 180;
    TextBox box{s, {}};
    for (int k = 0; k < 4; ++k) {
      double lx = local[k][0], ly = local[k][1];
      box.corners[k] = {x + lx * std::cos(turn) - ly * std::sin(turn), y + lx * std::sin(turn) + ly * std::cos(turn)};
    }
    layout_->texts.push_back(std::move(box));
  }

  void rect(double x, double y, double w, double h, const std::string& paint, const std::string& extra = {},
            const std::string& tooltip = {}) {
    body_ += "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(std::max(w, 0.0)) + "\" height=\"" +
             num(std::max(h, 0.0)) + "\" fill=\"" + paint + "\"" + extra;
    if (tooltip.empty()) {
      body_ += "/>\n";
    } else {
      body_ += "><title>" + escape(tooltip) + "</title></rect>\n";
    }
  }

  void line(double x1, double y1, double x2, double y2, const std::string& stroke, double width,
            const std::string& extra = {}) {
    body_ += "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" + num(y2) +
             "\" stroke=\"" + stroke + "\" stroke-width=\"" + num(width) + "\"" + extra + "/>\n";
  }

  // The paint of a bar of `color` filled as `fill` (solid or a resolved pattern), and its stroke.
  std::pair<std::string, std::string> paint(Fill fill, const std::string& color, bool thin) {
    std::string edge = thin ? std::string() : " stroke=\"" + darken(color, 0.7) + "\" stroke-width=\"0.8\"";
    switch (fill) {
      case Fill::automatic:
      case Fill::solid: return {color, edge};
      case Fill::light: return {tint(color, 0.35), " stroke=\"" + darken(color, 0.8) + "\" stroke-width=\"1\""};
      case Fill::outline: return {"#ffffff", " stroke=\"" + color + "\" stroke-width=\"1.5\""};
      default: break;
    }
    auto key = std::make_pair(static_cast<int>(fill), color);
    auto found = patterns_.find(key);
    if (found == patterns_.end()) {
      std::string id = prefix_ + "-p" + std::to_string(patterns_.size() + 1);
      std::string light = tint(color, 0.3);
      defs_ += "<pattern id=\"" + id + "\" patternUnits=\"userSpaceOnUse\"";
      if (fill == Fill::dotted) {
        defs_ += " width=\"5\" height=\"5\"><rect width=\"5\" height=\"5\" fill=\"" + light +
                 "\"/><circle cx=\"2.5\" cy=\"2.5\" r=\"1.4\" fill=\"" + color + "\"/>";
      } else if (fill == Fill::crosshatched) {
        defs_ += " width=\"6\" height=\"6\" patternTransform=\"rotate(45)\"><rect width=\"6\" height=\"6\" "
                 "fill=\"#ffffff\"/><rect width=\"1.6\" height=\"6\" fill=\"" + color + "\"/><rect width=\"6\" "
                 "height=\"1.6\" fill=\"" + color + "\"/>";
      } else {  // hatched
        defs_ += " width=\"6\" height=\"6\" patternTransform=\"rotate(45)\"><rect width=\"6\" height=\"6\" fill=\"" +
                 light + "\"/><rect width=\"2.5\" height=\"6\" fill=\"" + color + "\"/>";
      }
      defs_ += "</pattern>\n";
      found = patterns_.emplace(key, id).first;
    }
    return {"url(#" + found->second + ")", " stroke=\"" + darken(color, 0.8) + "\" stroke-width=\"1\""};
  }

  void set_prefix(std::string prefix) { prefix_ = std::move(prefix); }

  // The finished <svg> element.
  std::string svg(double width, double height, const std::string& title) {
    if (layout_) {
      layout_->width = width;
      layout_->height = height;
    }
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" viewBox=\"0 0 " + num(width) + " " +
                      num(height) + "\" role=\"img\" aria-label=\"" + escape(title.empty() ? "chart" : title) +
                      "\" font-family=\"sans-serif\" font-size=\"" + num(tick_size) + "\" fill=\"" + text_color +
                      "\">\n";
    if (!defs_.empty()) out += "<defs>\n" + defs_ + "</defs>\n";
    out += "<rect width=\"" + num(width) + "\" height=\"" + num(height) + "\" fill=\"#ffffff\"/>\n";
    out += body_;
    out += "</svg>\n";
    return out;
  }

 private:
  Layout* layout_;
  std::string prefix_ = "chart";
  std::string body_;
  std::string defs_;
  std::map<std::pair<int, std::string>, std::string> patterns_;
};

// The id prefix of a chart's patterns: the caller's id made safe, or a hash of the chart's texts
// and numbers, so that two charts on one page do not share ids.
class IdHash {
 public:
  void add(std::string_view s) {
    for (unsigned char c : s) hash_ = (hash_ ^ c) * 1099511628211ull;
    hash_ = (hash_ ^ 0xff) * 1099511628211ull;
  }
  void add(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    add(std::string_view(buf));
  }
  std::string prefix(const std::string& id) const {
    std::string out = "chart-";
    if (id.empty()) {
      char buf[20];
      std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash_));
      return out + buf;
    }
    for (char c : id) out += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    return out;
  }

 private:
  std::uint64_t hash_ = 14695981039346656037ull;
};

// ---- pieces every chart shares (chart_frame.cpp) --------------------------------------------

// The title, wrapped to the width; returns the y below it.
double draw_title(Canvas& canvas, const std::string& title, double width);

struct LegendEntry {
  std::string label;
  std::string paint;  // swatch fill and stroke attributes; a dashed line when `dashed`
  std::string edge;
  bool dashed = false;
};

// Entries in rows across the width, wrapping as needed; returns the y below them.
double draw_legend(Canvas& canvas, const std::vector<LegendEntry>& entries, double top, double width);

// The y-axis title, turned to read upwards, centred on the plot.
void draw_y_title(Canvas& canvas, const std::string& label, double top, double height);

// The x-axis title centred under the plot, kept inside the view box.
void draw_x_title(Canvas& canvas, const std::string& label, double centre, double y, double width);

double y_title_room(const std::string& label);

std::vector<std::string> tick_labels(const Ticks& ticks);

double widest(const std::vector<std::string>& texts, double size);

// Ticks for a horizontal value axis `length` long whose labels, centred on their ticks, keep
// at least a gap apart.
Ticks fitted_ticks(double lo, double hi, double length, bool whole);

// Horizontal grid lines and labels of a vertical value axis; the zero line (when the axis goes
// below zero) or the base line last, over the bars.
void draw_y_grid(Canvas& canvas, const Ticks& ticks, double left, double right, auto&& y_of) {
  auto labels = tick_labels(ticks);
  for (size_t i = 0; i < ticks.values.size(); ++i) {
    double y = y_of(ticks.values[i]);
    if (ticks.values[i] != 0) canvas.line(left, y, right, y, grid_color, 1, " class=\"chart-grid\"");
    canvas.text(labels[i], left - 8, y, tick_size, Anchor::end, 0, false, muted_color);
  }
}

void draw_base_line(Canvas& canvas, const Ticks& ticks, double x1, double y1, double x2, double y2);

// An SVG with the title and "no data" in place of the plot.
std::string no_data(const std::string& title, double width, Layout* layout);

}  // namespace mirab65::chart::parts
