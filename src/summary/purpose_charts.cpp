// The sections of the summary page that chart figures by trip purpose: trips by purpose, the
// balance factors, and public school trips; and the pieces of a chart or table by purpose.
#include <algorithm>
#include <cmath>
#include <limits>

#include "model/purposes.h"
#include "summary/summary_parts.h"

namespace mirab65::summary {

namespace {

// Each section here has the same shape: an introducing paragraph, then a figure holding a bar
// chart and a table of the same numbers. Chart and table are filled by separate loops over the
// alternatives in run order, so a change to one needs its counterpart in the other. Arrays by
// purpose and by school type are read from index 1; element 0 is left alone. The helpers ahead of
// the sections keep no state and are declared in the shared header, so other sections can build on
// them.
const double not_a_number = std::numeric_limits<double>::quiet_NaN();

}  // namespace

chart::BarChart by_purpose(const std::string& id, const std::string& title, const std::string& y_label) {
  chart::BarChart c;
  c.id = id;
  c.title = title;
  c.x_label = "trip purpose";
  c.y_label = y_label;
  // Categories and colours grow together, purpose k at position k - 1. Callers must give each
  // series its values in this same order.
  for (int k = 1; k <= kPurposes; ++k) {
    c.categories.push_back(purpose_code(k));
    c.category_colors.push_back(purpose_color(k));
  }
  c.width = 960;
  return c;
}

// The dividing line goes on the heading here and on the alternative's first column below;
// `columns` must equal the number of cells each row adds per alternative.
Cell over(const AlternativeResults& a, int columns) { return divided(text_cell(alternative_name(a), columns)); }

Cell heading(const std::string& text) {
  Cell c = text_cell(text);
  // The text stays words; the flag only aligns the heading with the figures under it.
  c.number = true;
  return c;
}

// From 200 to 250 gives 25, from 200 to 150 gives -25. From 0 to 0 is not a number either, rather
// than "no change".
double percent(double base, double value) { return base != 0 ? (value - base) / base * 100 : not_a_number; }

Section trips_section(const Alternatives& alternatives) {
  Section s{"trips", "Trips by purpose", {}, {}};
  s.body += paragraph(
      "Productions and attractions of every purpose after balancing: the sums of each alternative's production "
      "and attraction files (PRODS, ATTRS), internal zones and external stations. Public school trips are not "
      "among them: they have a section of their own.");
  chart::BarChart c = by_purpose("trips", "Productions and attractions by purpose, balanced", "trip ends per day");
  // The series are pushed in pairs, productions then attractions, one pair per alternative. A
  // third series per alternative would need a different cluster.
  c.cluster = 2;
  c.value_unit = " trips";
  // With a single alternative its name is left out of the legend, and the table drops the heading
  // row that would carry it.
  const bool several = alternatives.size() > 1;
  for (const auto& a : alternatives) {
    chart::Series p{(several ? alternative_name(a) + " " : "") + "productions", {}, {}, chart::Fill::automatic};
    chart::Series t{(several ? alternative_name(a) + " " : "") + "attractions", {}, {}, chart::Fill::automatic};
    for (int k = 1; k <= kPurposes; ++k) {
      p.values.push_back(static_cast<double>(a.balanced_productions[static_cast<size_t>(k)]));
      t.values.push_back(static_cast<double>(a.balanced_attractions[static_cast<size_t>(k)]));
    }
    c.series.push_back(p);
    c.series.push_back(t);
  }
  // The test also keeps the unsigned subtraction from wrapping below two alternatives. Three give
  // a width of 1080, five give 1320.
  if (alternatives.size() > 2) c.width = 960 + 120 * static_cast<double>(alternatives.size() - 2);

  Table t("Productions and attractions by purpose, balanced (trip ends per day)");
  std::vector<Cell> top{text_cell("")}, names{text_cell("purpose")};
  for (const auto& a : alternatives) {
    top.push_back(over(a, 2));
    names.push_back(divided(heading("productions")));
    names.push_back(heading("attractions"));
  }
  if (several) t.heading(top);
  t.heading(names);
  // A row of the trip ends of purposes first..last: one row per purpose, then all purposes.
  auto sums_row = [&](Cell name, int first, int last, const char* kind) {
    std::vector<Cell> cells{std::move(name)};
    for (const auto& a : alternatives) {
      long long p = 0, at = 0;
      // With first equal to last this is one purpose's own figure; with 1 and kPurposes it is the
      // total, added from the same elements as the rows above it.
      for (int j = first; j <= last; ++j) {
        p += a.balanced_productions[static_cast<size_t>(j)];
        at += a.balanced_attractions[static_cast<size_t>(j)];
      }
      cells.push_back(divided(number_cell(static_cast<double>(p))));
      cells.push_back(number_cell(static_cast<double>(at)));
    }
    t.row(cells, kind);
  };
  for (int k = 1; k <= kPurposes; ++k) sums_row(purpose_cell(k, true), k, k, "");
  sums_row(text_cell("all purposes"), 1, kPurposes, "total");
  s.body += "<figure>\n" + draw(c) + t.html() + "</figure>\n";
  return s;
}

Section balance_section(const Alternatives& alternatives) {
  Section s{"balance", "Balance factors", {}, {}};
  s.body += paragraph(
      "The factor each purpose's trip ends were scaled by so that productions and attractions add up to the "
      "same totals, and the factors of the NHBW and NHBO origin weights. A factor far from 1 says the rates and "
      "the zone data disagree. Balance factors include neither special generators nor external stations. The "
      "attractions of HBW, HBSH, HBSR, HBO, AIRP and the trucks are scaled only where BALATTR is not 0 (see the "
      "alternatives of the run); otherwise their factor is 1.");
  chart::BarChart c = by_purpose("balance", "Balance factors by purpose", "balance factor");
  // Two categories follow those of the purposes, so each series below must end with
  // origin_factors[1] and then origin_factors[2].
  c.categories.push_back("NHBW origins");
  c.categories.push_back("NHBO origins");
  c.category_colors.push_back(purpose_color(7));
  c.category_colors.push_back(purpose_color(8));
  c.reference = chart::ReferenceLine{1.0, "factor 1 (nothing scaled)"};
  c.value_decimals = 3;
  for (size_t i = 0; i < alternatives.size(); ++i) {
    const AlternativeResults& a = alternatives[i];
    chart::Series series{alternative_name(a), {}, {}, alternative_fill(i)};
    for (int k = 1; k <= kPurposes; ++k) series.values.push_back(a.balance_factors[static_cast<size_t>(k)]);
    series.values.push_back(a.origin_factors[1]);
    series.values.push_back(a.origin_factors[2]);
    c.series.push_back(series);
  }

  Table t("Balance factors by purpose");
  std::vector<Cell> head{text_cell("purpose"), text_cell("what the factor scales")};
  for (const auto& a : alternatives) head.push_back(heading(alternative_name(a)));
  t.heading(head);
  // A row of factors: one per purpose, then those of the NHBW and NHBO origin weights.
  auto factor_row = [&](Cell name, const char* scaled, auto factor) {
    std::vector<Cell> cells{std::move(name), text_cell(scaled)};
    for (const auto& a : alternatives) cells.push_back(number_cell(factor(a), 3));
    t.row(cells);
  };
  // Purposes 4 and 5, HBSCH and HBUNV, are the ones whose productions follow the attractions; the
  // wording is chosen here and not read from the results.
  for (int k = 1; k <= kPurposes; ++k)
    factor_row(purpose_cell(k), k == 4 || k == 5 ? "productions, to the attractions" : "attractions, to the productions",
               [k](const AlternativeResults& a) { return a.balance_factors[static_cast<size_t>(k)]; });
  // n serves both as index into origin_factors and as offset to the purpose number: 1 gives 7
  // (NHBW), 2 gives 8 (NHBO).
  for (size_t n = 1; n <= 2; ++n) {
    Cell name = purpose_cell(6 + static_cast<int>(n));  // NHBW, NHBO
    name.text += " origins";
    factor_row(name, "origin weights, to the productions",
               [n](const AlternativeResults& a) { return a.origin_factors[n]; });
  }
  s.body += "<figure>\n" + draw(c) + t.html() + "</figure>\n";
  return s;
}

Section school_section(const Alternatives& alternatives) {
  Section s{"school", "Public school trips", {}, {}};
  s.body += paragraph(
      "Public school trips by school type: the sums of each alternative's school trip table (PBSCH), spread "
      "over the districts of the schools. They are home-based school trips, kept apart from the HBSCH "
      "productions and attractions of the non-public schools.");
  // The empty first entry lets the school type, 1 to 3, index the names directly.
  static const char* const types[4] = {"", "grade school", "middle school", "high school"};
  chart::BarChart c;
  c.id = "school";
  c.title = "Public school trips by school type";
  c.x_label = "school type";
  c.y_label = "trips per day";
  c.value_unit = " trips";
  c.width = 560;
  for (int type = 1; type <= 3; ++type) {
    c.categories.push_back(types[type]);
    // All three bars take the colour of purpose 4, HBSCH, because these are home-based school
    // trips too.
    c.category_colors.push_back(purpose_color(4));
  }
  for (size_t i = 0; i < alternatives.size(); ++i) {
    chart::Series series{alternative_name(alternatives[i]), {}, {}, alternative_fill(i)};
    for (int type = 1; type <= 3; ++type)
      series.values.push_back(static_cast<double>(alternatives[i].school_trips_by_type[static_cast<size_t>(type)]));
    c.series.push_back(series);
  }

  Table t("Public school trips by school type (trips per day)");
  std::vector<Cell> top{text_cell("")}, names{text_cell("school type")};
  for (const auto& a : alternatives) {
    top.push_back(over(a, 3));
    names.push_back(divided(heading("enrollment")));
    names.push_back(heading("trips"));
    names.push_back(heading("trips per student"));
  }
  t.heading(top);
  t.heading(names);
  // Type 4 is no school type but the total row. It has no entry in `types`, hence the separate
  // label.
  for (int type = 1; type <= 4; ++type) {
    std::vector<Cell> cells{text_cell(type <= 3 ? types[type] : "all public schools")};
    for (const auto& a : alternatives) {
      double enrolled = 0, trips = 0;
      for (int u = 1; u <= 3; ++u) {
        // For type 2 only u = 2 passes; for type 4 nothing is skipped and all three types are
        // added up.
        if (type <= 3 && u != type) continue;
        enrolled += static_cast<double>(a.statistics.public_school_enrollment_by_type[static_cast<size_t>(u)]);
        trips += static_cast<double>(a.school_trips_by_type[static_cast<size_t>(u)]);
      }
      cells.push_back(divided(number_cell(enrolled)));
      cells.push_back(number_cell(trips));
      // The ratio is taken from the sums, so the total row is weighted by enrollment. With 100
      // students making 150 trips and 300 making 300, it is 450 / 400 = 1.125, not the mean of 1.5
      // and 1. Without students the cell reads "n/a".
      cells.push_back(number_cell(enrolled > 0 ? trips / enrolled : not_a_number, 2));
    }
    t.row(cells, type == 4 ? "total" : "");
  }
  s.body += "<figure>\n" + draw(c) + t.html() + "</figure>\n";
  return s;
}

}  // namespace mirab65::summary
