// Charts of the run summary page: bar charts, ranked bars and histograms written as inline SVG,
// and the tick, number, text and colour helpers the page shares with its tables.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirab65::chart {

// Tick positions at round numbers (1, 2 or 5 times a power of ten) covering a range.
struct Ticks {
  std::vector<double> values;  // ascending, `step` apart; the first <= lo, the last >= hi
  double step = 1;
  int decimals = 0;            // decimals a label needs to show the step exactly
};

// At most `max_ticks` ticks (at least 2, or 3 across zero) covering [lo, hi]; zero is a tick
// whenever lo <= 0 <= hi.
// An empty range reaches to zero (5..5 gives 0..5; 0..0 gives 0..1); non-finite ends give 0..1.
// With `whole` the step is a whole number (counts).
Ticks nice_ticks(double lo, double hi, int max_ticks = 6, bool whole = false);

// `value` with `decimals` decimals and thousands separators: 1234567.5, 1 -> "1,234,567.5".
// Never "-0"; "n/a" for NaN and infinities.
std::string format_number(double value, int decimals);

// Text made safe for XML and HTML text and quoted attributes (& < > " ' escaped, control
// characters and broken UTF-8 replaced).
std::string escape(std::string_view text);

// A conservative estimate of the width of `text` in a sans-serif font of `font_size` (wide fonts
// such as DejaVu Sans included).
double text_width(std::string_view text, double font_size, bool bold = false);

// How the bars of a series are filled. `automatic` is solid, except in a chart with per-category
// colours, where series 1, 2, 3... take solid, hatched, light, crosshatched, dotted, outline.
enum class Fill { automatic, solid, hatched, light, crosshatched, dotted, outline };

// The fill of series `index` (from 0) where series are told apart by their fill alone: solid,
// hatched, light, crosshatched, dotted, outline, then again from solid.
Fill series_fill(size_t index);

struct Series {
  std::string name;
  std::vector<double> values;  // one per category; NaN, infinities and beyond 1e15 are left out
  std::string color;           // "#rrggbb" or "#rgb"; otherwise the default series colour
  Fill fill = Fill::automatic;
};

struct ReferenceLine {
  double value = 1;
  std::string label;  // shown in the legend when not empty
};

// Consecutive categories of a bar chart under a common label, in a row under their own labels
// (workers 0, 1, 2+ under "1 auto").
struct CategoryGroup {
  std::string label;
  int count = 1;  // the categories of the group, following those of the groups before it
};

// Vertical bars: categories along the x axis, one bar per series in each category.
struct BarChart {
  std::string id;       // unique on the page (prefixes pattern ids); empty: derived from the data
  std::string title;
  std::string x_label;  // axis titles, with their units
  std::string y_label;
  std::vector<std::string> categories;
  std::vector<Series> series;
  std::vector<std::string> category_colors;  // empty, or one colour ("#rrggbb") per category
  std::vector<CategoryGroup> groups;         // empty, or groups that hold every category once
  int cluster = 0;          // > 1: series in clusters of this many, a gap between clusters (the
                            // productions and attractions of each alternative side by side)
  std::optional<ReferenceLine> reference;
  std::string value_unit;   // appended to values in tooltips: "%", " trips"
  int value_decimals = -1;  // decimals of tooltip values; -1: as many as the value needs
  double width = 760;       // starting width; the chart grows when its labels need room
  double plot_height = 260;
};

struct RankedItem {
  std::string label;
  double value = 0;
  std::string color;  // "#rrggbb" or "#rgb"; otherwise the chart's colour
};

// Horizontal bars, largest value on top.
struct RankedBars {
  std::string id;
  std::string title;
  std::string x_label;  // value axis title, with its unit
  std::vector<RankedItem> items;
  std::string color;    // "#rrggbb" or "#rgb"; otherwise the default series colour
  bool show_values = true;
  std::string value_unit;
  int value_decimals = -1;
  double width = 760;
};

// Bins [edges[i], edges[i+1]) (the last one closed) and their counts.
struct Bins {
  std::vector<double> edges;
  std::vector<double> counts;
};

// Bins for `values` at round edges, their number chosen from the count and spread of the values
// (at most 60); NaN, infinities and values beyond 1e15 are left out.
Bins bin_values(const std::vector<double>& values);

struct Histogram {
  std::string id;
  std::string title;
  std::string x_label;
  std::string y_label;
  Bins bins;
  std::string count_unit;  // tooltip: "312 zones"
  std::string color;       // "#rrggbb" or "#rgb"; otherwise the default series colour
  double width = 760;
  double plot_height = 240;
};

// Where each text of a chart went: its four corners in view box units (rotated texts included).
struct Point {
  double x = 0;
  double y = 0;
};
struct TextBox {
  std::string text;
  std::array<Point, 4> corners;
};
struct Layout {
  double width = 0;  // the view box
  double height = 0;
  std::vector<TextBox> texts;
};

// Each returns one <svg> element; `layout`, when given, receives the boxes of its texts.
std::string bar_chart(const BarChart& chart, Layout* layout = nullptr);
std::string ranked_bars(const RankedBars& chart, Layout* layout = nullptr);
std::string histogram(const Histogram& chart, Layout* layout = nullptr);

}  // namespace mirab65::chart
