// Charts of the run summary page as inline SVG: the layout of titles, legends, axes and labels
// (measured conservatively so that no two texts meet), the bars, and the shared helpers.
#include "chart.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <utility>

namespace mirab65::chart {

namespace {

// Values beyond this are left out of a chart: an axis of such numbers is no use to anyone, and
// the arithmetic of the layout stays well inside double precision.
constexpr double largest_value = 1e15;

constexpr double pad = 12;           // blank border of the view box
constexpr double title_size = 16;
constexpr double axis_title_size = 13;
constexpr double tick_size = 12;
constexpr double legend_size = 12;
constexpr double line_height = 1.2;  // of a line, in font sizes
constexpr double tick_gap = 9;       // from the axis line to the top of the labels under it
constexpr double sqrt_half = 0.70710678118654752;

const char* const text_color = "#222222";
const char* const muted_color = "#555555";
const char* const grid_color = "#dddddd";
const char* const axis_color = "#444444";
const char* const legend_neutral = "#666666";

bool usable(double v) { return std::isfinite(v) && std::fabs(v) <= largest_value; }

// ---- numbers --------------------------------------------------------------------------------

// A coordinate or length of the SVG: at most two decimals, no exponent, no "-0".
std::string num(double v) {
  if (!std::isfinite(v)) v = 0;
  v = std::clamp(v, -1e7, 1e7);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

double power_of_ten(int e) {
  double p = 1;
  for (int i = 0; i < std::abs(e); ++i) p *= 10;
  return e < 0 ? 1 / p : p;
}

// k times m x 10^e, rounded once, so that 3 x 0.1 is 0.3 and not 0.30000000000000004.
double multiple(long long k, int m, int e) {
  double km = static_cast<double>(k) * m;
  return e < 0 ? km / power_of_ten(-e) : km * power_of_ten(e);
}

// The smallest round step (1, 2 or 5 x 10^e) at least `raw`.
void round_step(double raw, int& m, int& e) {
  e = static_cast<int>(std::floor(std::log10(raw)));
  for (;; ++e) {
    for (int candidate : {1, 2, 5}) {
      if (multiple(1, candidate, e) >= raw * (1 - 1e-12)) {
        m = candidate;
        return;
      }
    }
  }
}

// A value shown alone (a tooltip, a value at the end of a bar) with its unit. With `decimals`
// below zero: whole numbers and large values without decimals, small values with three
// significant digits, trailing zeros dropped.
std::string value_text(double v, int decimals, const std::string& unit) {
  bool automatic = decimals < 0;
  if (automatic) {
    double a = std::fabs(v);
    if (a >= 1000 || a == std::floor(a)) decimals = 0;
    else if (a >= 100) decimals = 1;
    else if (a >= 1) decimals = 2;
    else decimals = std::min(12, 2 - static_cast<int>(std::floor(std::log10(a))));
  }
  std::string s = format_number(v, decimals);
  if (automatic && s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
  }
  return s + unit;
}

// ---- colours --------------------------------------------------------------------------------

struct Rgb {
  int r = 0, g = 0, b = 0;
};

Rgb parse_color(const std::string& hex) {
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (hex.size() != 7 || hex[0] != '#') return {128, 128, 128};
  int v[6];
  for (int i = 0; i < 6; ++i) {
    v[i] = digit(hex[i + 1]);
    if (v[i] < 0) return {128, 128, 128};
  }
  return {v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]};
}

std::string color_text(Rgb c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", std::clamp(c.r, 0, 255), std::clamp(c.g, 0, 255),
                std::clamp(c.b, 0, 255));
  return buf;
}

// A colour given by the caller when it is "#rrggbb" or "#rgb", else `fallback`: whatever lands in
// an attribute stays a colour.
std::string checked_color(const std::string& color, const std::string& fallback) {
  bool ok = (color.size() == 7 || color.size() == 4) && color[0] == '#';
  for (size_t i = 1; ok && i < color.size(); ++i) ok = std::isxdigit(static_cast<unsigned char>(color[i])) != 0;
  if (!ok) return fallback;
  if (color.size() == 7) return color;
  return std::string{'#', color[1], color[1], color[2], color[2], color[3], color[3]};
}

// `share` of the colour, the rest white.
std::string tint(const std::string& color, double share) {
  Rgb c = parse_color(color);
  auto mix = [share](int v) { return static_cast<int>(std::lround(v * share + 255 * (1 - share))); };
  return color_text({mix(c.r), mix(c.g), mix(c.b)});
}

std::string darken(const std::string& color, double share) {
  Rgb c = parse_color(color);
  auto mix = [share](int v) { return static_cast<int>(std::lround(v * share)); };
  return color_text({mix(c.r), mix(c.g), mix(c.b)});
}

// Series without a colour of their own take a teal ramp, dark to light: a hue no purpose has,
// and an order that suits ordered series (0, 1, 2+ workers).
std::string series_color(size_t index, size_t count) {
  if (count <= 1) return "#2a8c82";
  const Rgb dark{11, 61, 58}, light{160, 214, 205};
  double t = static_cast<double>(index) / static_cast<double>(count - 1);
  auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
  return color_text({mix(dark.r, light.r), mix(dark.g, light.g), mix(dark.b, light.b)});
}

// ---- text -----------------------------------------------------------------------------------

// Advance widths in em of the printable ASCII characters, the larger of DejaVu Sans and Arial
// (Linux and Windows sans-serif), from ' ' to '~'.
constexpr double ascii_em[95] = {
    0.318, 0.401, 0.460, 0.838, 0.636, 0.950, 0.780, 0.275, 0.390, 0.390, 0.500, 0.838,  //  !"#$%&'()*+
    0.318, 0.361, 0.318, 0.337, 0.636, 0.636, 0.636, 0.636, 0.636, 0.636, 0.636, 0.636,  // ,-./01234567
    0.636, 0.636, 0.337, 0.337, 0.838, 0.838, 0.838, 0.531, 1.000, 0.684, 0.686, 0.722,  // 89:;<=>?@ABC
    0.770, 0.667, 0.611, 0.778, 0.752, 0.295, 0.500, 0.667, 0.557, 0.863, 0.748, 0.787,  // DEFGHIJKLMNO
    0.667, 0.787, 0.722, 0.667, 0.611, 0.732, 0.684, 0.989, 0.685, 0.667, 0.685, 0.390,  // PQRSTUVWXYZ[
    0.337, 0.390, 0.838, 0.500, 0.500, 0.613, 0.635, 0.550, 0.635, 0.615, 0.352, 0.635,  // \]^_`abcdefg
    0.634, 0.278, 0.278, 0.579, 0.278, 0.974, 0.634, 0.612, 0.635, 0.635, 0.411, 0.521,  // hijklmnopqrs
    0.392, 0.634, 0.592, 0.818, 0.592, 0.592, 0.525, 0.636, 0.337, 0.636, 0.838};        // tuvwxyz{|}~

constexpr double width_margin = 1.05;  // over the table, for hinting and other fonts
constexpr double bold_factor = 1.16;

// Byte length of the UTF-8 sequence starting at s[i], or 0 when it is not a valid one.
size_t sequence_length(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  if (c < 0x80) return 1;
  size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  unsigned char next = byte(i + 1);
  if ((c == 0xE0 && next < 0xA0) || (c == 0xED && next >= 0xA0) || (c == 0xF0 && next < 0x90) ||
      (c == 0xF4 && next >= 0x90))
    return 0;
  return n;
}

// The text cut at whole characters to `max_width`, ending with an ellipsis when cut; empty when
// not even the ellipsis fits.
std::string fit(std::string_view text, double max_width, double size, bool bold = false) {
  if (text_width(text, size, bold) <= max_width) return std::string(text);
  const std::string ellipsis = "\xE2\x80\xA6";
  std::string head(text);
  while (!head.empty()) {
    size_t cut = head.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(head[cut]) & 0xC0) == 0x80) --cut;
    head.resize(cut);
    while (!head.empty() && head.back() == ' ') head.pop_back();
    if (text_width(head + ellipsis, size, bold) <= max_width) return head + ellipsis;
  }
  return text_width(ellipsis, size, bold) <= max_width ? ellipsis : std::string();
}

struct Wrapped {
  std::vector<std::string> lines;
  bool cut = false;  // a word or the end of the text did not fit
};

// Words (split at spaces) laid greedily into at most `max_lines` lines of `max_width`.
Wrapped wrap(std::string_view text, double max_width, double size, bool bold, int max_lines) {
  std::vector<std::string> words;
  for (size_t i = 0; i < text.size();) {
    size_t j = std::min(text.find(' ', i), text.size());
    if (j > i) words.emplace_back(text.substr(i, j - i));
    i = j + 1;
  }
  Wrapped out;
  std::string line;
  for (const auto& word : words) {
    std::string longer = line.empty() ? word : line + " " + word;
    if (text_width(longer, size, bold) <= max_width) {
      line = std::move(longer);
      continue;
    }
    if (!line.empty()) out.lines.push_back(line);
    line.clear();
    if (text_width(word, size, bold) <= max_width) {
      line = word;
    } else {  // a word wider than a line on its own
      out.cut = true;
      out.lines.push_back(fit(word, max_width, size, bold));
    }
  }
  if (!line.empty()) out.lines.push_back(line);
  size_t most = static_cast<size_t>(std::max(max_lines, 1));
  if (out.lines.size() > most) {  // the last line shows that the text goes on
    out.cut = true;
    std::string rest;
    for (size_t k = most - 1; k < out.lines.size(); ++k) rest += (rest.empty() ? "" : " ") + out.lines[k];
    out.lines.resize(most - 1);
    out.lines.push_back(fit(rest, max_width, size, bold));
  }
  return out;
}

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

// ---- pieces every chart shares --------------------------------------------------------------

// The title, wrapped to the width; returns the y below it.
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

struct LegendEntry {
  std::string label;
  std::string paint;  // swatch fill and stroke attributes; a dashed line when `dashed`
  std::string edge;
  bool dashed = false;
};

constexpr double swatch = 14;
constexpr double legend_row = 20;

// Entries in rows across the width, wrapping as needed; returns the y below them.
double draw_legend(Canvas& canvas, const std::vector<LegendEntry>& entries, double top, double width) {
  if (entries.empty()) return top;
  double right = width - pad;
  double x = pad, y = top;
  for (const auto& e : entries) {
    std::string label = fit(e.label, right - pad - swatch - 6, legend_size);
    double w = swatch + 6 + text_width(label, legend_size);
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

// The y-axis title, turned to read upwards, centred on the plot.
void draw_y_title(Canvas& canvas, const std::string& label, double top, double height) {
  if (label.empty()) return;
  std::string shown = fit(label, height, axis_title_size);
  canvas.text(shown, pad + 0.6 * axis_title_size, top + height / 2, axis_title_size, Anchor::middle, -90, false,
              text_color, label);
}

// The x-axis title centred under the plot, kept inside the view box.
void draw_x_title(Canvas& canvas, const std::string& label, double centre, double y, double width) {
  if (label.empty()) return;
  std::string shown = fit(label, width - 2 * pad, axis_title_size);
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

// Ticks for a horizontal value axis `length` long whose labels, centred on their ticks, keep
// at least a gap apart.
Ticks fitted_ticks(double lo, double hi, double length, bool whole) {
  int most = std::max(2, static_cast<int>(length / 60) + 1);
  for (;; --most) {
    Ticks t = nice_ticks(lo, hi, most, whole);
    if (most == 2 || t.values.size() < 2) return t;
    double spacing = length / static_cast<double>(t.values.size() - 1);
    if (spacing >= widest(tick_labels(t), tick_size) + 12) return t;
  }
}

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

void draw_base_line(Canvas& canvas, const Ticks& ticks, double x1, double y1, double x2, double y2) {
  if (ticks.values.front() < 0) {
    canvas.line(x1, y1, x2, y2, "#111111", 1.2, " class=\"chart-zero\"");
  } else {
    canvas.line(x1, y1, x2, y2, axis_color, 1, " class=\"chart-axis\"");
  }
}

// An SVG with the title and "no data" in place of the plot.
std::string no_data(const std::string& title, double width, Layout* layout) {
  Canvas canvas(layout);
  width = std::max(width, 240.0);
  double top = draw_title(canvas, title, width);
  canvas.rect(pad, top, width - 2 * pad, 80, "#ffffff", " stroke=\"#cccccc\" stroke-dasharray=\"4 3\"");
  canvas.text("no data", width / 2, top + 40, axis_title_size, Anchor::middle, 0, false, muted_color);
  return canvas.svg(width, top + 80 + pad, title.empty() ? "no data" : title + ": no data");
}

}  // namespace

// ---- helpers --------------------------------------------------------------------------------

Ticks nice_ticks(double lo, double hi, int max_ticks, bool whole) {
  if (!std::isfinite(lo) || !std::isfinite(hi)) lo = 0, hi = 1;
  if (lo > hi) std::swap(lo, hi);
  lo = std::clamp(lo, -largest_value, largest_value);
  hi = std::clamp(hi, -largest_value, largest_value);
  double scale = std::max(std::fabs(lo), std::fabs(hi));
  if (hi - lo <= std::max(scale, 1.0) * 1e-12) {  // one value: reach to zero from it
    double v = (lo + hi) / 2;
    if (std::fabs(v) < 1e-12) v = 0;
    lo = std::min(v, 0.0);
    hi = v > 0 ? v : v < 0 ? 0.0 : 1.0;
  }
  // A range across zero has zero as a tick inside it: three ticks at least.
  max_ticks = std::clamp(max_ticks, lo < 0 && hi > 0 ? 3 : 2, 100);
  int m = 1, e = 0;
  round_step((hi - lo) / (max_ticks - 1), m, e);
  if (whole && e < 0) m = 1, e = 0;
  const int steps[3] = {1, 2, 5};
  int index = m == 1 ? 0 : m == 2 ? 1 : 2;
  long long first = 0, last = 0;
  for (;;) {
    double step = multiple(1, m, e);
    first = static_cast<long long>(std::floor(lo / step + 1e-9));
    last = static_cast<long long>(std::ceil(hi / step - 1e-9));
    if (last - first + 1 <= max_ticks) break;
    if (++index == 3) index = 0, ++e;
    m = steps[index];
  }
  Ticks t;
  t.step = multiple(1, m, e);
  t.decimals = std::max(0, -e);
  for (long long k = first; k <= last; ++k) t.values.push_back(multiple(k, m, e));
  return t;
}

std::string format_number(double value, int decimals) {
  if (!std::isfinite(value)) return "n/a";
  decimals = std::clamp(decimals, 0, 15);
  char buf[400];  // the largest double has 309 digits before the point
  std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(value));
  const std::string digits = buf;
  size_t point = digits.find('.');
  std::string whole = digits.substr(0, point);
  std::string out;
  for (size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
    out += whole[i];
  }
  if (point != std::string::npos) out += digits.substr(point);
  bool zero = digits.find_first_not_of("0.") == std::string::npos;
  return value < 0 && !zero ? "-" + out : out;
}

std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = sequence_length(text, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";  // the replacement character
      ++i;
      continue;
    }
    if (n > 1) {
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F ? ' ' : static_cast<char>(c);
    }
    ++i;
  }
  return out;
}

std::string purpose_color(int purpose) {
  // Any two of the twelve stay at least 17 CIELAB units (1976) apart, for normal vision and as
  // simulated for protanopia, deuteranopia and tritanopia; purposes next to each other on an
  // axis differ by at least 23 in lightness as well, so that they stay apart in grey print.
  static const char* const colors[12] = {
      "#004488",  // HBW   navy
      "#77aadd",  // HBSH  light blue
      "#882255",  // HBSR  wine
      "#ee8866",  // HBSCH salmon
      "#774411",  // HBUNV brown
      "#cc79a7",  // HBO   mauve
      "#99ddff",  // NHBW  pale blue
      "#0077bb",  // NHBO  blue
      "#eedd88",  // AIRP  sand
      "#bb5566",  // 4TIRE rose
      "#f2b701",  // SU    gold
      "#d55e00",  // COMB  vermilion
  };
  if (purpose < 1 || purpose > 12) return "#888888";
  return colors[purpose - 1];
}

double text_width(std::string_view text, double font_size, bool bold) {
  double em = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) em += ascii_em[c - 0x20];
    else if (c >= 0x80 && (c & 0xC0) == 0x80) continue;  // inside a multibyte character
    else em += 1.0;                                      // any other character: a full em
  }
  return em * font_size * width_margin * (bold ? bold_factor : 1.0);
}

Bins bin_values(const std::vector<double>& values) {
  std::vector<double> v;
  for (double x : values)
    if (usable(x)) v.push_back(x);
  Bins out;
  if (v.empty()) return out;
  std::sort(v.begin(), v.end());
  double lo = v.front(), hi = v.back();
  double n = static_cast<double>(v.size());
  double width = 0;
  if (hi - lo <= std::max(std::fabs(lo), std::fabs(hi)) * 1e-12) {
    width = lo == 0 ? 1 : std::fabs(lo) / 10;
  } else {
    // The Freedman-Diaconis width (twice the interquartile range over the cube root of the count)
    // resists a few extreme zones; no more than 60 bins, and about 2 n^(1/3) when the middle
    // half of the values is a single value.
    auto quantile = [&](double q) {
      double pos = q * (n - 1);
      size_t k = static_cast<size_t>(pos);
      double next = k + 1 < v.size() ? v[k + 1] : v[k];
      return v[k] + (next - v[k]) * (pos - static_cast<double>(k));
    };
    double spread = quantile(0.75) - quantile(0.25);
    width = spread > 0 ? 2 * spread / std::cbrt(n) : (hi - lo) / std::ceil(2 * std::cbrt(n));
    width = std::max(width, (hi - lo) / 60);
  }
  int m = 1, e = 0;
  round_step(width, m, e);
  double step = multiple(1, m, e);
  long long first = static_cast<long long>(std::floor(lo / step));
  long long count = std::max(1LL, static_cast<long long>(std::ceil(hi / step - 1e-9)) - first);
  if (multiple(first + count, m, e) < hi) ++count;
  for (long long k = 0; k <= count; ++k) out.edges.push_back(multiple(first + k, m, e));
  out.counts.assign(static_cast<size_t>(count), 0);
  for (double x : v) {
    long long k = static_cast<long long>(std::floor((x - out.edges.front()) / step));
    k = std::clamp(k, 0LL, count - 1);
    // Rounding in the division may put a value on an edge into the bin beside it.
    if (x < out.edges[k] && k > 0) --k;
    if (x >= out.edges[k + 1] && k + 1 < count) ++k;
    out.counts[static_cast<size_t>(k)] += 1;
  }
  return out;
}

// ---- bar chart ------------------------------------------------------------------------------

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

// ---- ranked horizontal bars -----------------------------------------------------------------

std::string ranked_bars(const RankedBars& c, Layout* layout) {
  std::vector<RankedItem> items;
  IdHash hash;
  hash.add(c.title);
  for (const auto& item : c.items) {
    if (!usable(item.value)) continue;
    items.push_back(item);
    hash.add(item.label);
    hash.add(item.value);
  }
  if (items.empty()) return no_data(c.title, c.width, layout);
  std::stable_sort(items.begin(), items.end(), [](const RankedItem& a, const RankedItem& b) { return a.value > b.value; });

  Canvas canvas(layout);
  canvas.set_prefix(hash.prefix(c.id));
  const double width = std::max(c.width, 240.0);
  double lo = 0, hi = 0;
  double label_w = 0, positive_w = 0, negative_w = 0;
  std::vector<std::string> labels, values;
  for (const auto& item : items) {
    lo = std::min(lo, item.value);
    hi = std::max(hi, item.value);
    labels.push_back(fit(item.label, width * 0.35, tick_size));
    label_w = std::max(label_w, text_width(labels.back(), tick_size));
    values.push_back(value_text(item.value, c.value_decimals, c.value_unit));
    double w = c.show_values ? text_width(values.back(), tick_size) + 6 : 0;
    if (item.value < 0) {
      negative_w = std::max(negative_w, w);
    } else {
      positive_w = std::max(positive_w, w);
    }
  }

  // Left of the plot: the item labels, then room for the values at the ends of negative bars;
  // right of it: room for the values of positive bars and for the last tick label.
  double left = pad + label_w + 10 + negative_w;
  double right = pad + positive_w;
  Ticks ticks;
  for (int pass = 0; pass < 2; ++pass) {
    ticks = fitted_ticks(lo, hi, width - left - right, false);
    auto texts = tick_labels(ticks);
    left = std::max(left, pad + text_width(texts.front(), tick_size) / 2);
    right = std::max(right, pad + text_width(texts.back(), tick_size) / 2);
  }
  const double plot_w = width - left - right;
  const double row = 24, bar = 16;

  double top = draw_title(canvas, c.title, width) + 4;
  const double plot_h = row * static_cast<double>(items.size());
  const double bottom = top + plot_h;
  const double t_lo = ticks.values.front(), t_hi = ticks.values.back();
  auto x_of = [&](double v) { return left + (v - t_lo) / (t_hi - t_lo) * plot_w; };

  auto texts = tick_labels(ticks);
  for (size_t i = 0; i < ticks.values.size(); ++i) {
    double x = x_of(ticks.values[i]);
    if (ticks.values[i] != 0) canvas.line(x, top, x, bottom, grid_color, 1, " class=\"chart-grid\"");
    canvas.text(texts[i], x, bottom + tick_gap + 0.6 * tick_size, tick_size, Anchor::middle, 0, false, muted_color);
  }
  const std::string fallback = checked_color(c.color, series_color(0, 1));
  for (size_t i = 0; i < items.size(); ++i) {
    double mid = top + (static_cast<double>(i) + 0.5) * row;
    double x0 = x_of(0), x1 = x_of(items[i].value);
    const std::string color = checked_color(items[i].color, fallback);
    canvas.rect(std::min(x0, x1), mid - bar / 2, std::fabs(x1 - x0), bar, color,
                " stroke=\"" + darken(color, 0.7) + "\" stroke-width=\"0.8\" class=\"chart-bar\"",
                items[i].label + ": " + values[i]);
    canvas.text(labels[i], pad + label_w, mid, tick_size, Anchor::end, 0, false, text_color, items[i].label);
    if (c.show_values) {
      bool negative = items[i].value < 0;
      canvas.text(values[i], negative ? x1 - 4 : x1 + 4, mid, tick_size, negative ? Anchor::end : Anchor::start, 0,
                  false, muted_color);
    }
  }
  draw_base_line(canvas, ticks, x_of(0), top, x_of(0), bottom);
  double label_room = tick_gap + tick_size * line_height;
  draw_x_title(canvas, c.x_label, left + plot_w / 2, bottom + label_room + 6 + axis_title_size * line_height / 2, width);
  double height = bottom + label_room + (c.x_label.empty() ? 0 : 6 + axis_title_size * line_height) + pad;
  return canvas.svg(width, height, c.title);
}

// ---- histogram ------------------------------------------------------------------------------

std::string histogram(const Histogram& c, Layout* layout) {
  const auto& edges = c.bins.edges;
  const auto& counts = c.bins.counts;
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
  const Ticks y_ticks = nice_ticks(0, most, static_cast<int>(plot_h / 40) + 1, whole);
  double left = pad + y_title_room(c.y_label) + widest(tick_labels(y_ticks), tick_size) + 8;
  double right = pad + 4;
  Ticks x_ticks;
  for (int pass = 0; pass < 2; ++pass) {
    x_ticks = fitted_ticks(edges.front(), edges.back(), width - left - right, false);
    right = std::max(right, pad + text_width(tick_labels(x_ticks).back(), tick_size) / 2);
  }
  const double plot_w = width - left - right;

  double top = draw_title(canvas, c.title, width) + 10;
  const double bottom = top + plot_h;
  const double y_lo = y_ticks.values.front(), y_hi = y_ticks.values.back();
  const double x_lo = x_ticks.values.front(), x_hi = x_ticks.values.back();
  auto y_of = [&](double v) { return top + (y_hi - v) / (y_hi - y_lo) * plot_h; };
  auto x_of = [&](double v) { return left + (v - x_lo) / (x_hi - x_lo) * plot_w; };
  draw_y_grid(canvas, y_ticks, left, left + plot_w, y_of);

  // Edge labels in tooltips with as many decimals as the edges need.
  int decimals = 0;
  for (double e : edges)
    while (decimals < 10 && std::fabs(e * power_of_ten(decimals) - std::round(e * power_of_ten(decimals))) >
                                1e-6 * std::max(1.0, std::fabs(e * power_of_ten(decimals))))
      ++decimals;
  const std::string color = checked_color(c.color, series_color(0, 1));
  for (size_t i = 0; i < counts.size(); ++i) {
    if (!usable(counts[i])) continue;
    double x0 = x_of(edges[i]), x1 = x_of(edges[i + 1]);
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
