// The section of the summary page on the region's households by life-style cell: autos by
// workers and autos by persons, without and with children, as the statistics page counts them.
#include <functional>

#include "summary/summary_parts.h"

namespace mirab65::summary {

namespace {

const char* const autos[4] = {"0 autos", "1 auto", "2 autos", "3+ autos"};
const char* const household_color = "#2a8c82";  // no purpose has it

// One of the four tables of the statistics page: households of children class `k` by autos
// (rows) and workers or persons (columns), each cell truncated as the page shows it.
struct CellTable {
  std::string id, title;
  std::vector<std::string> columns;  // the workers or persons classes
  std::string column_words;          // "workers", "persons"
  std::function<int(const AlternativeResults&, int autos, int column)> cell;
};

std::string draw_cells(const CellTable& table, const Alternatives& alternatives) {
  const int columns = static_cast<int>(table.columns.size());
  chart::BarChart c;
  c.id = table.id;
  c.title = table.title;
  c.x_label = table.column_words + " per household, by autos per household";
  c.y_label = "households";
  c.value_unit = " households";
  c.width = columns == 3 ? 760 : 900;
  for (int a = 0; a < 4; ++a) {
    c.groups.push_back({autos[a], columns});
    for (int col = 0; col < columns; ++col) c.categories.push_back(table.columns[static_cast<size_t>(col)]);
  }
  for (size_t i = 0; i < alternatives.size(); ++i) {
    chart::Series series{alternative_name(alternatives[i]), {}, household_color, alternative_fill(i)};
    for (int a = 0; a < 4; ++a)
      for (int col = 0; col < columns; ++col) series.values.push_back(table.cell(alternatives[i], a, col));
    c.series.push_back(series);
  }

  // The table as the statistics page lays it out: autos down, the classes across, with totals.
  Table t(table.title + " (households)");
  std::vector<Cell> top{text_cell("")}, names{text_cell("autos")};
  for (const auto& a : alternatives) {
    top.push_back(divided(text_cell(alternative_name(a), columns + 1)));
    for (const auto& name : table.columns) {
      Cell h = text_cell(name);
      h.number = true;
      h.divide = &name == &table.columns.front();
      names.push_back(h);
    }
    Cell all = text_cell("all");
    all.number = true;
    names.push_back(all);
  }
  if (alternatives.size() > 1) t.heading(top);
  t.heading(names);
  for (int a = 0; a <= 4; ++a) {
    std::vector<Cell> cells{text_cell(a < 4 ? autos[a] : "all")};
    for (const auto& alt : alternatives) {
      for (int col = 0; col <= columns; ++col) {  // the last column and the last row: totals
        long long value = 0;
        for (int r = 0; r < 4; ++r)
          for (int k = 0; k < columns; ++k)
            if ((a == 4 || r == a) && (col == columns || k == col)) value += table.cell(alt, r, k);
        Cell cell = number_cell(static_cast<double>(value));
        cell.divide = col == 0;
        cells.push_back(cell);
      }
    }
    t.row(cells, a == 4 ? "total" : "");
  }
  return "<figure id=\"" + table.id + "\">\n" + draw(c) + t.html() + "</figure>\n";
}

}  // namespace

Section households_section(const Alternatives& alternatives) {
  Section s{"households", "Households by life style", {}, {}};
  s.body += paragraph(
      "The region's households (occupied dwelling units) in their life-style cells after the stratification, "
      "as the statistics page counts them: each cell with its fraction dropped, so the totals may be a little "
      "below the households of the key figures.");
  const std::vector<std::string> workers{"0", "1", "2+"}, persons{"1", "2", "3", "4+"};
  const CellTable tables[4] = {
      {"households-workers-0", "Households by autos and workers, without children", workers, "workers",
       [](const AlternativeResults& r, int a, int w) { return r.statistics.households_by_workers[0][a][w]; }},
      {"households-workers-1", "Households by autos and workers, with children", workers, "workers",
       [](const AlternativeResults& r, int a, int w) { return r.statistics.households_by_workers[1][a][w]; }},
      {"households-persons-0", "Households by autos and persons, without children", persons, "persons",
       [](const AlternativeResults& r, int a, int p) { return r.statistics.households_by_persons[0][a][p]; }},
      {"households-persons-1", "Households by autos and persons, with children", persons, "persons",
       [](const AlternativeResults& r, int a, int p) { return r.statistics.households_by_persons[1][a][p]; }},
  };
  for (const CellTable& table : tables) {
    s.parts.push_back({table.id, table.title.substr(std::string("Households ").size())});
    s.body += draw_cells(table, alternatives);
  }
  return s;
}

}  // namespace mirab65::summary
