// The HTML pieces of the run summary page: tables of figures, boxes of charts, and the names the
// page gives purposes and alternatives.
#include <algorithm>
#include <cmath>

#include "model/purposes.h"
#include "summary/summary_parts.h"

namespace mirab65::summary {

namespace {

// The caller picks the tag, and the optional parts appear just when they are set: a cell that is
// both number and divided gets class "n d", one that is neither gets no class attribute at all.
// Swatch, text and note are escaped here, so cells carry plain text and markup put in them would
// show as characters.
std::string cell_html(const Cell& c, const char* tag, bool row_heading) {
  std::string out = "<";
  out += tag;
  if (row_heading) out += " scope=\"row\"";
  if (c.span > 1) out += " colspan=\"" + std::to_string(c.span) + "\"";
  if (c.number || c.divide) out += std::string(" class=\"") + (c.number ? "n" : "") + (c.number && c.divide ? " " : "") + (c.divide ? "d" : "") + "\"";
  out += ">";
  if (!c.swatch.empty()) out += "<span class=\"swatch\" style=\"background:" + esc(c.swatch) + "\"></span>";
  out += esc(c.text);
  if (!c.note.empty()) out += " <span class=\"muted\">" + esc(c.note) + "</span>";
  out += "</";
  out += tag;
  out += ">";
  return out;
}

// The width is rounded up to whole pixels, so 759.2 becomes 760. As a maximum it lets the chart
// shrink with a narrow page but not grow beyond its drawn size.
std::string box(const std::string& svg, double width) {
  return "<div class=\"chart-box\" style=\"max-width:" + std::to_string(static_cast<long>(std::ceil(width))) +
         "px\">\n" + svg + "</div>\n";
}

}  // namespace

Cell text_cell(std::string text, int span) {
  Cell c;
  c.text = std::move(text);
  c.span = span;
  return c;
}

Cell number_cell(double value, int decimals) {
  Cell c;
  c.text = chart::format_number(value, decimals);
  c.number = true;
  return c;
}

Cell divided(Cell cell) {
  cell.divide = true;
  return cell;
}

Cell purpose_cell(int purpose, bool described) {
  Cell c;
  c.text = purpose_code(purpose);
  c.swatch = purpose_color(purpose);
  if (described) c.note = purpose_words(purpose);
  return c;
}

// Column count comes from the heading rows alone, as the widest sum of their spans. With three
// alternatives of three classes and a total each, that is 1 + 3 * 4 = 13, above 10, hence compact;
// a table without headings counts 0 and keeps the normal size.
std::string Table::html() const {
  // A table of many columns in smaller type, so that it fits the page.
  size_t columns = 0;
  for (const auto& cells : headings_) {
    size_t n = 0;
    for (const Cell& c : cells) n += static_cast<size_t>(std::max(c.span, 1));
    columns = std::max(columns, n);
  }
  const std::string css = class_ + (columns > 10 ? " compact" : "");
  std::string out = "<div class=\"table-box\"><table class=\"" + esc(css) + "\">\n";
  if (!caption_.empty()) out += "<caption>" + esc(caption_) + "</caption>\n";
  if (!headings_.empty()) {
    out += "<thead>\n";
    for (const auto& cells : headings_) {
      out += "<tr>";
      for (const Cell& c : cells) out += cell_html(c, "th", false);
      out += "</tr>\n";
    }
    out += "</thead>\n";
  }
  out += "<tbody>\n";
  for (const auto& [cells, kind] : rows_) {
    out += kind.empty() ? "<tr>" : "<tr class=\"" + esc(kind) + "\">";
    // The first cell of a body row becomes its row heading whatever it holds, so callers must put
    // the label first.
    for (size_t i = 0; i < cells.size(); ++i) out += cell_html(cells[i], i == 0 ? "th" : "td", i == 0);
    out += "</tr>\n";
  }
  out += "</tbody>\n</table></div>\n";
  return out;
}

// The chart call fills the layout, so it has to finish before the width is read for the box.
std::string draw(const chart::BarChart& c) {
  chart::Layout layout;
  std::string svg = chart::bar_chart(c, &layout);
  return box(svg, layout.width);
}

std::string draw(const chart::RankedBars& c) {
  chart::Layout layout;
  std::string svg = chart::ranked_bars(c, &layout);
  return box(svg, layout.width);
}

std::string draw(const chart::Histogram& c) {
  chart::Layout layout;
  std::string svg = chart::histogram(c, &layout);
  return box(svg, layout.width);
}

std::string esc(const std::string& text) { return chart::escape(text); }

std::string paragraph(const std::string& text, const std::string& css_class) {
  return (css_class.empty() ? "<p>" : "<p class=\"" + esc(css_class) + "\">") + esc(text) + "</p>\n";
}

// Purposes count from 1, so index 0 of the table is not used; a number outside 1 to kPurposes
// gives "?" instead of reading past the array.
std::string purpose_code(int purpose) {
  return purpose >= 1 && purpose <= kPurposes ? std::string(kPurposeCodes[static_cast<size_t>(purpose)]) : "?";
}

std::string purpose_words(int purpose) {
  return purpose >= 1 && purpose <= kPurposes ? std::string(kPurposeWords[static_cast<size_t>(purpose)]) : "?";
}

std::string alternative_name(const AlternativeResults& a) { return a.area + " " + a.yralt; }

chart::Fill alternative_fill(size_t index) { return chart::series_fill(index); }

}  // namespace mirab65::summary
