// Colours of the charts: the purposes' colours, the default series colours, and colours checked,
// tinted and darkened for bars, patterns and their edges.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "chart/chart_parts.h"

namespace mirab65::chart {

namespace parts {

namespace {

// Colours travel as "#rrggbb" strings and are split into channels only while being mixed. Outside
// colours are meant to pass checked_color first, since the parser behind tint and darken turns the
// short "#rgb" form into mid grey.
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
  // Exactly "#", six digits and the terminator; the clamps keep each channel to two digits.
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", std::clamp(c.r, 0, 255), std::clamp(c.g, 0, 255),
                std::clamp(c.b, 0, 255));
  return buf;
}

}  // namespace

std::string checked_color(const std::string& color, const std::string& fallback) {
  bool ok = (color.size() == 7 || color.size() == 4) && color[0] == '#';
  // The cast matters: isxdigit is undefined for a negative char.
  for (size_t i = 1; ok && i < color.size(); ++i) ok = std::isxdigit(static_cast<unsigned char>(color[i])) != 0;
  if (!ok) return fallback;
  if (color.size() == 7) return color;
  // Each digit is doubled, so "#1af" becomes "#11aaff".
  return std::string{'#', color[1], color[1], color[2], color[2], color[3], color[3]};
}

std::string tint(const std::string& color, double share) {
  Rgb c = parse_color(color);
  // Blends towards white: share 1 keeps the colour, and 0.25 takes a channel of 40 to 201.
  auto mix = [share](int v) { return static_cast<int>(std::lround(v * share + 255 * (1 - share))); };
  return color_text({mix(c.r), mix(c.g), mix(c.b)});
}

std::string darken(const std::string& color, double share) {
  Rgb c = parse_color(color);
  // The share is what remains, not what is removed: 0.8 takes 200 to 160.
  auto mix = [share](int v) { return static_cast<int>(std::lround(v * share)); };
  return color_text({mix(c.r), mix(c.g), mix(c.b)});
}

std::string series_color(size_t index, size_t count) {
  // Also keeps count - 1 below from being zero or wrapping.
  if (count <= 1) return "#2a8c82";
  const Rgb dark{11, 61, 58}, light{160, 214, 205};
  // Runs from 0 (dark) to 1 (light); index 1 of 3 gives 0.5, hence "#568a84".
  double t = static_cast<double>(index) / static_cast<double>(count - 1);
  auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
  return color_text({mix(dark.r, light.r), mix(dark.g, light.g), mix(dark.b, light.b)});
}

}  // namespace parts

}  // namespace mirab65::chart
