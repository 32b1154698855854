// The pieces of the run summary page: the HTML of its tables and chart boxes, the names it gives
// purposes and alternatives, and its sections, each made by the source file named after it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "chart/chart.h"
#include "summary/summary.h"

namespace mirab65::summary {

// ---- HTML pieces (html.cpp) -----------------------------------------------------------------

// A cell of a table; its text is escaped when the table is written.
struct Cell {
  std::string text;
  bool number = false;  // right-aligned, on one line
  int span = 1;         // columns it spans
  std::string swatch;   // a colour ("#rrggbb") shown before the text: a purpose's
  std::string note;     // a muted explanation after the text
  bool divide = false;  // a line on its left: the first column of an alternative's columns
};

Cell text_cell(std::string text, int span = 1);
// `value` with thousands separators and `decimals` decimals; "n/a" when not finite.
Cell number_cell(double value, int decimals = 0);
// The cell with a line on its left.
Cell divided(Cell cell);
// A purpose's code with its colour, and its words when `described`.
Cell purpose_cell(int purpose, bool described = false);

// A table of figures: a caption, rows of column headings, then rows whose first cell heads the
// row. A row's kind sets it apart: "total", "group" (a heading inside the table), "sub" (a part
// of the row above).
class Table {
 public:
  explicit Table(std::string caption, std::string css_class = "figures")
      : caption_(std::move(caption)), class_(std::move(css_class)) {}
  void heading(std::vector<Cell> cells) { headings_.push_back(std::move(cells)); }
  void row(std::vector<Cell> cells, std::string kind = "") { rows_.push_back({std::move(cells), std::move(kind)}); }
  std::string html() const;

 private:
  std::string caption_, class_;
  std::vector<std::vector<Cell>> headings_;
  std::vector<std::pair<std::vector<Cell>, std::string>> rows_;
};

// A chart in a box no wider than the chart was drawn, so that its text is never enlarged; the box
// narrows the chart on a narrower page.
std::string draw(const chart::BarChart& chart);
std::string draw(const chart::RankedBars& chart);
std::string draw(const chart::Histogram& chart);

// Text made safe for the page.
std::string esc(const std::string& text);
// A paragraph of plain text.
std::string paragraph(const std::string& text, const std::string& css_class = "");

// A chart with a category per purpose 1-12, each in its purpose's colour (purpose_charts.cpp).
chart::BarChart by_purpose(const std::string& id, const std::string& title, const std::string& y_label);
// A heading cell over the columns of one alternative, and a heading over a column of numbers.
Cell over(const AlternativeResults& a, int columns);
Cell heading(const std::string& text);
// The change from `base` to `value` in percent; not a number when `base` is 0.
double percent(double base, double value);

// ---- names ----------------------------------------------------------------------------------

// The code of purpose 1-12 ("HBW") and its words ("home-based work").
std::string purpose_code(int purpose);
std::string purpose_words(int purpose);
// The alternative as the run control file names it: "XY 35A".
std::string alternative_name(const AlternativeResults& alternative);
// How the bars of the alternative at `index` in the run are filled in every chart where the
// alternatives stand side by side: solid, hatched, light, crosshatched, dotted, outline.
chart::Fill alternative_fill(size_t index);

// ---- sections -------------------------------------------------------------------------------

// One section of the page: its anchor, heading and body, and the anchors and headings of its
// parts for the contents.
struct Section {
  std::string id, title;
  std::vector<std::pair<std::string, std::string>> parts;
  std::string body;
};

using Alternatives = std::vector<AlternativeResults>;

// The run, its alternatives, how it ended; the input checker's findings; the key figures of the
// statistics page (run_sections.cpp).
Section run_section(const RunSummary& run);
Section check_section(const RunSummary& run);
// The errors the school step listed, by alternative, with the zones concerned.
Section school_errors_section(const RunSummary& run);
Section figures_section(const Alternatives& alternatives);

// Trips by purpose, the balance factors and the public school trips (purpose_charts.cpp).
Section trips_section(const Alternatives& alternatives);
Section balance_section(const Alternatives& alternatives);
Section school_section(const Alternatives& alternatives);

// The two sides of a comparison as every heading, caption, title and legend names them: the base,
// "XY 35A (base)" of this run or "baseline XY 35A (run RUNID, 2026-12-14)" of an earlier one; the
// alternative compared, "XY 40B", or "XY 40B (this run)" against a baseline (change_charts.cpp).
std::string base_label(const RunSummary& run, const AlternativeResults& base, bool from_baseline);
std::string compared_label(const RunSummary& run, const AlternativeResults& a);

// Where the trips changed: every alternative against its base, by purpose and by zone, with the
// change of the inputs beside (change_charts.cpp).
Section change_section(const RunSummary& run);

// Maps of every alternative and pair over the zone layer (map_sections.cpp).
Section maps_section(const RunSummary& run);

// Regional households by life-style cell (household_charts.cpp).
Section households_section(const Alternatives& alternatives);

// Trips per household across the zones and the zones with the most trip ends (zone_charts.cpp).
Section zones_section(const Alternatives& alternatives);

}  // namespace mirab65::summary
