// The run summary page: well-formed and self-contained, every text escaped, every chart with its
// numbers in a table under it, the contents for one and for three alternatives, a run that
// stopped, the input checker's findings, and writing the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "../support/diagnostic.h"
#include "../support/temp_dir.h"
#include "chart/chart.h"
#include "gis/gis.h"
#include "model/purposes.h"
#include "summary/summary.h"

namespace mirab65::summary {
namespace {

// ---- a strict reader of the page's HTML -----------------------------------------------------

struct Element {
  std::string name;
  // Attribute values with their entities decoded, so tests compare them with the plain text and
  // not with its escaped form. Keys are unique, because parse() refuses an attribute given twice.
  std::map<std::string, std::string> attrs;
  std::string text;  // all text inside it, entities decoded
  // Index into the vector that parse() returns, -1 for an element at the top. An index stays right
  // while that vector grows and reallocates; a pointer taken during parsing would not.
  long parent = -1;
  // A missing attribute and an empty one both give "", so callers can search or compare the result
  // without asking first whether the attribute is there.
  std::string attr(const std::string& key) const {
    auto it = attrs.find(key);
    return it == attrs.end() ? std::string() : it->second;
  }
};

// The elements of `html` in document order. Throws unless every element is closed in order (the
// void elements of the head excepted; SVG elements may close themselves), every attribute value is
// quoted, and no text holds '<', '>' or an '&' that starts no known entity.
std::vector<Element> parse(const std::string& html) {
  const std::string doctype = "<!DOCTYPE html>\n";
  if (html.compare(0, doctype.size(), doctype) != 0) throw std::runtime_error("no doctype");
  std::vector<Element> out;
  // Stack of indices into `out`, innermost element last. It decides which end tag may come next,
  // who receives text, and who becomes the parent of a new element.
  std::vector<long> open;
  size_t i = doctype.size();
  // Throws in every case, so code after a failed check can rely on the condition: `it->second`
  // further down is reached just when the entity was found. The offset is the value of `i` at the
  // moment of the failure.
  auto fail = [&](const std::string& what) { throw std::runtime_error("offset " + std::to_string(i) + ": " + what); };
  auto name_at = [&]() {
    // Reads a tag or attribute name and leaves `i` on the first character after it. '-' and ':'
    // are accepted for names such as aria-label and http-equiv. An empty name is an error, so a
    // '<' followed by a blank is refused here.
    size_t start = i;
    while (i < html.size() && (std::isalnum(static_cast<unsigned char>(html[i])) || html[i] == '-' || html[i] == ':')) ++i;
    if (i == start) fail("expected a name");
    return html.substr(start, i - start);
  };
  // Decodes up to `end` and leaves `i` on that character without consuming it. With end '<' it
  // reads text, where a bare '>' is an error; with end '"' it reads an attribute value, where '>'
  // may stand but '<' may not.
  auto decode = [&](char end) {
    std::string s;
    while (i < html.size() && html[i] != end) {
      if (html[i] == '<' || (html[i] == '>' && end == '<')) fail(std::string("unescaped '") + html[i] + "'");
      if (html[i] == '&') {
        static const std::map<std::string, std::string> known = {
            {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"#39", "'"}};
        // The entity's name lies between '&' and the next ';'. For "&amp;" with '&' at offset 10,
        // semi is 14 and substr(11, 3) gives "amp". A bare '&' with some ';' much later yields a
        // long name that is not in the table, so it is refused like one with no ';' at all.
        size_t semi = html.find(';', i);
        auto it = semi == std::string::npos ? known.end() : known.find(html.substr(i + 1, semi - i - 1));
        if (it == known.end()) fail("stray '&'");
        s += it->second;
        i = semi + 1;
        continue;
      }
      s += html[i++];
    }
    return s;
  };
  // Text goes to all the open elements, not just the innermost, so a cell written as
  // <td><b>a</b>c</td> has the text "ac". This lets has_text("section", ...) find words nested
  // deep inside. Blanks and line breaks count too, which matters where a test compares a whole
  // text.
  auto add_text = [&](const std::string& s) {
    for (long e : open) out[static_cast<size_t>(e)].text += s;
  };
  while (i < html.size()) {
    if (html[i] != '<') {
      add_text(decode('<'));
      continue;
    }
    ++i;
    if (html[i] == '/') {
      ++i;
      std::string name = name_at();
      // The end tag must name the innermost open element. With <b> opened inside <p>, a </p>
      // before </b> fails here instead of closing both as a browser might.
      if (open.empty() || out[static_cast<size_t>(open.back())].name != name) fail("</" + name + "> closes nothing open");
      open.pop_back();
      if (html[i++] != '>') fail("expected '>'");
      continue;
    }
    Element e;
    e.name = name_at();
    // Taken before the element itself goes on the stack; afterwards open.back() would be the
    // element and not its parent.
    e.parent = open.empty() ? -1 : open.back();
    bool closed = false;
    for (;;) {
      while (html[i] == ' ' || html[i] == '\n') ++i;
      if (html[i] == '>') {
        ++i;
        break;
      }
      if (html.compare(i, 2, "/>") == 0) {
        i += 2;
        closed = true;
        break;
      }
      std::string key = name_at();
      if (html[i] != '=' || html[i + 1] != '"') fail("attribute " + key + " without a quoted value");
      i += 2;
      std::string value = decode('"');
      ++i;
      // emplace() leaves the map alone when the key exists and reports false, which turns a
      // repeated attribute into an error instead of dropping the second value.
      if (!e.attrs.emplace(key, value).second) fail("attribute " + key + " twice");
    }
    bool in_svg = false;
    // Looks through all open ancestors, not just the direct parent, so a self-closed shape inside
    // a group inside an svg passes. The element is not yet on the stack, so a self-closed <svg/>
    // at page level does not count as its own ancestor and is refused.
    for (long k : open) in_svg = in_svg || out[static_cast<size_t>(k)].name == "svg";
    if (closed && !in_svg) fail("<" + e.name + "/> outside SVG");
    const long index = static_cast<long>(out.size());
    out.push_back(e);
    // Elements that are complete already stay off the stack: they get no text and expect no end
    // tag. A </meta> would therefore fail as closing nothing open.
    if (e.name == "meta" || closed) continue;
    open.push_back(index);
    // A style sheet may hold '>' or '&', which decode() would reject. Its text is copied raw to
    // the style element alone, not to its ancestors, and `i` is left on "</style>" so that the
    // ordinary end tag branch takes it off the stack.
    if (e.name == "style") {  // raw text up to its end tag
      size_t end = html.find("</style>", i);
      if (end == std::string::npos) fail("<style> not closed");
      out.back().text = html.substr(i, end - i);
      i = end;
    }
  }
  if (!open.empty()) throw std::runtime_error("<" + out[static_cast<size_t>(open.back())].name + "> not closed");
  return out;
}

// Renders a run and keeps both the raw page and its parsed elements. The query methods return
// pointers into `elements` or compare addresses in it, so such pointers are good just as long as
// the Page lives, and nothing may add to the vector after construction.
struct Page {
  std::string html;
  std::vector<Element> elements;
  explicit Page(const RunSummary& run) : html(page(run)) {
    try {
      // When parse() throws, the assignment does not happen and `elements` stays empty. The
      // failure is recorded without ending the test, so the lookups that follow then report
      // missing tables and texts as well.
      elements = parse(html);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "not well-formed: " << e.what();
    }
  }
  std::vector<const Element*> all(const std::string& name) const {
    std::vector<const Element*> found;
    for (const Element& e : elements)
      if (e.name == name) found.push_back(&e);
    return found;
  }
  // Walks up the parent links and compares addresses, so `outer` must be a reference into
  // `elements`; a copy would not be found. An element is not inside itself, since the walk starts
  // at its parent.
  bool inside(const Element& e, const Element& outer) const {
    for (long p = e.parent; p >= 0; p = elements[static_cast<size_t>(p)].parent)
      if (&elements[static_cast<size_t>(p)] == &outer) return true;
    return false;
  }
  // The texts of the cells after the heading `heading` of the row of the table captioned `caption`.
  std::vector<std::string> row(const std::string& caption, const std::string& heading) const {
    // Caption and heading must match exactly, and the first match in document order wins. A later
    // row with the same heading cannot be reached this way. A missing table or row adds a test
    // failure and gives an empty list.
    for (const Element* c : all("caption")) {
      if (c->text != caption) continue;
      const Element& table = elements[static_cast<size_t>(c->parent)];
      for (const Element* tr : all("tr")) {
        if (!inside(*tr, table)) continue;
        std::vector<std::string> cells;
        // Takes just the cells whose direct parent is this row, while inside() above lets the row
        // sit in a thead or tbody. Cell 0 is the heading, so index 0 of the returned list is the
        // second cell of the row.
        for (const Element& e : elements)
          if ((e.name == "td" || e.name == "th") && &elements[static_cast<size_t>(e.parent)] == tr) cells.push_back(e.text);
        if (!cells.empty() && cells[0] == heading) return {cells.begin() + 1, cells.end()};
      }
      ADD_FAILURE() << "no row '" << heading << "' in '" << caption << "'";
      return {};
    }
    ADD_FAILURE() << "no table '" << caption << "'";
    return {};
  }
  // The heading cells of the table captioned `caption`, row by row (group rows included).
  std::vector<std::string> headings(const std::string& caption) const {
    // Keeps the first cell of each row and stops there. The row of column headings is included, so
    // an expected list starts with something like "zone", and group rows such as "highest" appear
    // in their place among the others.
    std::vector<std::string> out;
    for (const Element* c : all("caption")) {
      if (c->text != caption) continue;
      const Element& table = elements[static_cast<size_t>(c->parent)];
      for (const Element* tr : all("tr")) {
        if (!inside(*tr, table)) continue;
        for (const Element& e : elements)
          if ((e.name == "td" || e.name == "th") && &elements[static_cast<size_t>(e.parent)] == tr) {
            out.push_back(e.text);
            break;
          }
      }
      return out;
    }
    ADD_FAILURE() << "no table '" << caption << "'";
    return out;
  }
  // Labels in document order. A chart without a label gives "", so it still shows up when the list
  // is compared.
  std::vector<std::string> chart_titles() const {
    std::vector<std::string> titles;
    for (const Element* svg : all("svg")) titles.push_back(svg->attr("aria-label"));
    return titles;
  }
  // Searches for a part of the text, unlike row(), which needs the whole. Because the text of an
  // element includes that of its descendants, a search in "section" covers the tables and
  // paragraphs within.
  bool has_text(const std::string& name, const std::string& text) const {
    for (const Element* e : all(name))
      if (e->text.find(text) != std::string::npos) return true;
    return false;
  }
};

// ---- fixtures -------------------------------------------------------------------------------

std::string n(double v, int decimals = 0) { return chart::format_number(v, decimals); }

// Builds one alternative whose figures follow from their indices and from `seed`, so that expected
// values can be worked out by hand and two alternatives with different seeds differ by a known
// amount. `zones` is the number of internal zones.
AlternativeResults alternative(const std::string& area, const std::string& yralt, int zones, int seed) {
  AlternativeResults a;
  a.area = area;
  a.yralt = yralt;
  a.title = "REGION " + area + " " + yralt;
  a.zonesi = zones;
  // Two external stations follow the internal zones: with 12 zones they are 13 and 14. Tests rely
  // on them to show that rankings and maps leave stations out.
  a.zonesa = zones + 2;
  a.scenario = "FUTURE";
  a.balattr = 1;
  auto& st = a.statistics;
  for (int k = 0; k <= 1; ++k)
    for (int c = 0; c <= 3; ++c) {
      // The digits tell the cell: seed 1, class 1, one auto gives 1110, 1111 and 1112 for zero to
      // two workers, 3333 together. A swapped index therefore changes the number seen in the
      // table.
      for (int w = 0; w < 3; ++w) st.households_by_workers[k][c][w] = 1000 * seed + 100 * k + 10 * c + w;
      for (int p = 0; p < 4; ++p) st.households_by_persons[k][c][p] = 2000 * seed + 100 * k + 10 * c + p;
    }
  st.households = 51195L * seed;
  st.population = 132396L * seed;
  st.population_per_household = 2.59f;
  st.trips_per_household = 8.86f;
  // Index 0 is a placeholder; the types start at 1, and the 3510 there is the grade school figure.
  // The enrollment does not depend on the seed, so trips per pupil double from seed 1 to seed 2.
  st.public_school_enrollment_by_type = {0, 3510, 2100, 2970};
  for (size_t k = 1; k <= 12; ++k) {
    // Purpose 1 gives 1234 with seed 1 and 2234 with seed 2, a difference of 1000; purpose 2 with
    // seed 1 gives 2234 as well. Attractions lie 7 above, so a column of productions cannot pass
    // for one of attractions.
    a.balanced_productions[k] = 1000 * static_cast<long long>(k) * seed + 234;
    a.balanced_attractions[k] = a.balanced_productions[k] + 7;
    a.balance_factors[k] = 0.9 + 0.01 * static_cast<double>(k * static_cast<size_t>(seed));
  }
  a.origin_factors = {0, 0.845, 0.991};
  for (int z = 1; z <= a.zonesa; ++z) {
    ZoneResult r;
    r.zone = z;
    r.station = z > zones;
    r.area_type = r.station ? -1 : z % 6;
    r.households = r.station ? 0 : 100 + z;
    for (size_t k = 1; k <= 12; ++k) {
      // Stations get far more productions than an internal zone, so one that slipped into a
      // ranking would come out on top. Internal zones rise with their number: zone 12 with seed 1
      // sums to 12 x 1200 + 78 = 14478 over the twelve purposes.
      r.productions[k] = (r.station ? 90000 : 100 * z) + static_cast<int>(k) * seed;
      // The factor 7 takes the attractions out of zone order: among 12 zones, zone 1 gets 50 x 8 =
      // 400 before the purpose number is added. The seed plays no part, so two alternatives of 12
      // zones differ in productions but not in attractions.
      r.attractions[k] = 50 * ((z * 7) % zones + 1) + static_cast<int>(k);
    }
    a.zones.push_back(r);
  }
  a.school_trips_by_type = {0, 4723L * seed, 2746, 3740};
  a.inputs = {{"PROFILE.MAS", 120}, {"ZDATA1B." + yralt, 12345}};
  return a;
}

// Wraps the alternatives in a run that completed, with fixed version, start and file name. The
// fields not set here keep their defaults; tests change what they need on the returned copy.
RunSummary run_of(std::vector<AlternativeResults> alternatives) {
  RunSummary run;
  run.version = "mirab65 1.1.0";
  run.started = "2026-05-04 09:30";
  run.control_file = "RUN.CTL";
  run.alternatives = std::move(alternatives);
  run.ended = "the run completed";
  return run;
}

// ---- tests ----------------------------------------------------------------------------------

// CIELAB lightness of "#rrggbb".
double lightness(const std::string& color) {
  // `at` is the position of the first of two hex digits: 1 red, 3 green, 5 blue, after the '#'.
  // The 0 to 1 value is then freed of the sRGB transfer curve, because the luminance weights below
  // hold for linear light.
  auto linear = [&](int at) {
    double v = std::stoi(color.substr(at, 2), nullptr, 16) / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  double y = 0.2126 * linear(1) + 0.7152 * linear(3) + 0.0722 * linear(5);
  // Luminance to lightness on a scale of 0 to 100: white has y = 1 and gives 116 - 16 = 100, black
  // gives 0. Very dark colours use the straight part of the curve.
  return y > 0.008856 ? 116 * std::cbrt(y) - 16 : 903.3 * y;
}

TEST(PurposeColor, DistinctColoursNeighboursApartInGreyAndGreyForAnyOtherNumber) {
  std::set<std::string> seen;
  for (int p = 1; p <= kPurposes; ++p) {
    std::string c = purpose_color(p);
    // ASSERT rather than EXPECT, because lightness() cuts the string at fixed positions and reads
    // hex digits from it; on another format it would throw or compute nonsense.
    ASSERT_TRUE(std::regex_match(c, std::regex("#[0-9a-f]{6}"))) << c;
    seen.insert(c);
    if (p > 1) {
      // Compares purposes with consecutive numbers, so that neighbouring bars stay apart when
      // printed in grey. Colours of purposes further apart need only differ, which the size of the
      // set checks below.
      EXPECT_GE(std::fabs(lightness(c) - lightness(purpose_color(p - 1))), 20) << "purposes " << p - 1 << ", " << p;
    }
  }
  EXPECT_EQ(seen.size(), size_t{kPurposes});
  // Number 0 must not borrow the colour of a real purpose, and the line below requires the first
  // number past the end to get the same fallback.
  EXPECT_EQ(seen.count(purpose_color(0)), 0u);
  EXPECT_EQ(purpose_color(0), purpose_color(kPurposes + 1));
}

TEST(SummaryPage, WellFormedSelfContainedAndEveryTextEscaped) {
  RunSummary run = run_of({alternative("XY", "35A", 12, 1)});
  // The name holds the five characters the reader knows as entities. It appears in the page title,
  // so any that is left unescaped or escaped twice shows either as a parse error or as a wrong
  // text.
  run.control_file = "R<&>\"'.CTL";
  run.alternatives[0].title = "<script>alert(1)</script> & \"quoted\"";
  run.warnings = {{"Z&1.DAT", 3, "tab", "column 7: <b>a tab</b> & more", 1}};
  run.warnings_total = 1;
  Page p(run);

  const auto metas = p.all("meta");
  ASSERT_GE(metas.size(), 2u);
  EXPECT_EQ(metas[0]->attr("charset"), "utf-8") << "the encoding comes first";
  EXPECT_EQ(metas[1]->attr("http-equiv"), "Content-Security-Policy");
  EXPECT_EQ(metas[1]->attr("content"), "default-src 'none'; style-src 'unsafe-inline'; img-src data:");
  // The alternative's title contains a script tag in its text. No element of that name may come
  // out of it.
  EXPECT_TRUE(p.all("script").empty());
  for (const Element& e : p.elements) {
    for (const auto& [key, value] : e.attrs) {
      EXPECT_NE(key, "src") << e.name;
      // rfind with position 0 tests for the prefix alone: it catches event handlers such as
      // onclick, whatever element carries them.
      EXPECT_FALSE(key.rfind("on", 0) == 0) << e.name << " " << key;
      if (key == "href") {
        EXPECT_EQ(value.substr(0, 1), "#") << "a link out of the page: " << value;
      }
      if (value.find("url(") != std::string::npos) {
        // References within the page, as to a pattern or clip path, start with "url(#" and are
        // allowed. This loop sees attributes only; the searches of the raw page below also cover
        // the style sheet.
        EXPECT_NE(value.find("url(#"), std::string::npos) << value;
      }
    }
  }
  EXPECT_EQ(p.html.find("@import"), std::string::npos);
  EXPECT_EQ(p.html.find("url(http"), std::string::npos);

  // The texts come back whole from the escaped page.
  EXPECT_EQ(p.all("title")[0]->text, "Run summary: R<&>\"'.CTL (XY 35A)");
  EXPECT_TRUE(p.has_text("td", "<script>alert(1)</script> & \"quoted\""));
  EXPECT_EQ(p.row("Findings of the input checker", "Z&1.DAT"), (std::vector<std::string>{"3", "column 7: <b>a tab</b> & more"}));
}

TEST(SummaryPage, EveryChartHasItsNumbersInATableUnderIt) {
  // Twelve against fourteen internal zones and seed 1 against seed 2, in one area, so the second
  // is compared with the first as its base.
  const AlternativeResults a = alternative("XY", "35A", 12, 1), b = alternative("XY", "40B", 14, 2);
  Page p(run_of({a, b}));
  // The whole list in page order: charts over the alternatives first, then three for each
  // alternative, then the school trips. A chart added, dropped, renamed or moved has to be changed
  // here too.
  EXPECT_EQ(p.chart_titles(), (std::vector<std::string>{
                                  "Productions and attractions by purpose, balanced",
                                  "Change of productions by purpose (balanced) against XY 35A (base)",
                                  "Change of attractions by purpose (balanced) against XY 35A (base)",
                                  "Internal zones with the largest changes of trip ends, XY 40B against XY 35A (base)",
                                  "Balance factors by purpose",
                                  "Households by autos and workers, without children",
                                  "Households by autos and workers, with children",
                                  "Households by autos and persons, without children",
                                  "Households by autos and persons, with children",
                                  "Home-based productions per household across the zones, XY 35A",
                                  "Ten internal zones with the most productions, XY 35A",
                                  "Ten internal zones with the most attractions, XY 35A",
                                  "Home-based productions per household across the zones, XY 40B",
                                  "Ten internal zones with the most productions, XY 40B",
                                  "Ten internal zones with the most attractions, XY 40B",
                                  "Public school trips by school type",
                              }));
  // After every chart a table before the next chart.
  bool waiting = false;
  // Goes through the page in document order. A chart raises the flag and a table lowers it, so two
  // charts in a row fail at the second, and the check after the loop catches a last chart with
  // nothing below it. Tables of class "facts" do not count as a chart's numbers.
  for (const Element& e : p.elements) {
    if (e.name == "svg") {
      EXPECT_FALSE(waiting) << "a chart without its table";
      waiting = true;
    }
    if (e.name == "table" && e.attr("class").find("facts") == std::string::npos) waiting = false;
  }
  EXPECT_FALSE(waiting);

  // The numbers, as charted and as tabled.
  EXPECT_TRUE(p.has_text("title", "HBW, XY 40B productions: 2,234 trips"));
  EXPECT_EQ(p.row("Key figures by alternative", "households (occupied dwelling units)"),
            (std::vector<std::string>{"51,195", "102,390"}));
  EXPECT_EQ(p.row("Key figures by alternative", "population per household"), (std::vector<std::string>{"2.59", "2.59"}));
  EXPECT_EQ(p.row("Productions and attractions by purpose, balanced (trip ends per day)", "HBSH home-based shopping"),
            (std::vector<std::string>{"2,234", "2,241", "4,234", "4,241"}));
  // The purpose numbers 1 to 12 add up to 78, so seed 1 gives 78000 + 12 x 234 = 80808
  // productions. Attractions have 241 in place of 234, and seed 2 doubles the thousands but not
  // the constant.
  EXPECT_EQ(p.row("Productions and attractions by purpose, balanced (trip ends per day)", "all purposes"),
            (std::vector<std::string>{n(78000 + 12 * 234), n(78000 + 12 * 241), n(156000 + 12 * 234), n(156000 + 12 * 241)}));
  // From 1234 to 2234 is +1000, and 1000 / 1234 = 81.04 %, shown with a sign and one decimal.
  EXPECT_EQ(p.row("Productions by purpose (trip ends per day) and their change against XY 35A (base)", "HBW"),
            (std::vector<std::string>{"1,234", "2,234", "+1,000", "+81.0"}));
  EXPECT_EQ(p.row("Balance factors by purpose", "NHBO origins"),
            (std::vector<std::string>{"origin weights, to the productions", "0.991", "0.991"}));
  EXPECT_EQ(p.row("Households by autos and workers, with children (households)", "1 auto"),
            (std::vector<std::string>{"1,110", "1,111", "1,112", "3,333", "2,110", "2,111", "2,112", "6,333"}));
  // Index 4 is the total after the four columns of persons of the first alternative. Sixteen cells
  // of 2000, plus the tens for autos (0 + 10 + 20 + 30 = 60, four times) and the units for persons
  // (6, four times), make 32264.
  EXPECT_EQ(p.row("Households by autos and persons, without children (households)", "all")[4], n(4 * 4 * 2000 + 4 * 60 + 4 * 6));
  // Enrollment, trips and trips per pupil for each alternative: 4723 / 3510 = 1.35, and with seed
  // 2 9446 / 3510 = 2.69.
  EXPECT_EQ(p.row("Public school trips by school type (trips per day)", "grade school"),
            (std::vector<std::string>{"3,510", "4,723", "1.35", "3,510", "9,446", "2.69"}));
  // Zone 12 has the most productions of the internal zones (the stations more, but they are left
  // out); its share of the internal zones' productions.
  EXPECT_EQ(p.row("Ten internal zones with the most productions", "zone 12"),
            (std::vector<std::string>{"0", "14,478", n(100.0 * 14478 / (1200 * 78 + 12 * 78), 2)}));
}

// The zones at both ends of the productions per household and the ten with the most trip ends:
// in the order of their values, zones of equal value in the order of their numbers (the lowest
// are the last ones of that order).
TEST(SummaryPage, ZonesAtTheEndsAndTheTopTenInOrderOfTheirTripsEqualOnesByZoneNumber) {
  const struct {
    const char* what;
    // With 100 households per zone, 600 means 6 productions per household. In the second case
    // zones 2, 4 and 12 share 600 and zones 5, 7 and 10 share 60, so the ties fall at both ends,
    // and the tenth place goes to zone 5 ahead of its equals.
    std::vector<int> home_based;  // per zone 1, 2...; each zone has 100 households
    std::vector<std::string> ends, top;
  } cases[] = {
      {"all equal",
       std::vector<int>(14, 600),
       {"zone", "highest", "zone 1", "zone 2", "zone 3", "zone 4", "zone 5", "lowest", "zone 10", "zone 11", "zone 12",
        "zone 13", "zone 14"},
       {"zone", "zone 1", "zone 2", "zone 3", "zone 4", "zone 5", "zone 6", "zone 7", "zone 8", "zone 9", "zone 10"}},
      {"ties among others",
       {120, 600, 300, 600, 60, 900, 60, 300, 1200, 60, 180, 600},
       {"zone", "highest", "zone 9", "zone 6", "zone 2", "zone 4", "zone 12", "lowest", "zone 11", "zone 1", "zone 5",
        "zone 7", "zone 10"},
       {"zone", "zone 9", "zone 6", "zone 2", "zone 4", "zone 12", "zone 3", "zone 8", "zone 11", "zone 1", "zone 5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AlternativeResults a = alternative("XY", "35A", static_cast<int>(c.home_based.size()), 1);
    for (ZoneResult& z : a.zones) {
      // Stations keep their large productions from the fixture, so both lists also show that they
      // are left out.
      if (z.station) continue;
      z.households = 100;
      // Clears the fixture's productions for all purposes before purpose 1 is set. The total then
      // equals the home-based figure, and one set of values drives both rankings.
      z.productions = {};
      z.productions[1] = c.home_based[static_cast<size_t>(z.zone - 1)];
    }
    Page p(run_of({a}));
    EXPECT_EQ(p.headings("The zones with the highest and the lowest home-based productions per household"), c.ends);
    EXPECT_EQ(p.headings("Ten internal zones with the most productions"), c.top);
  }
}

TEST(SummaryPage, ContentsFollowTheAlternativesAndOnlyAlternativesOfOneAreaAreCompared) {
  struct Case {
    std::vector<AlternativeResults> alternatives;
    std::vector<std::string> zone_parts, change_parts;
    std::string change_text;
  };
  // A run of one alternative; a run where a second area stands between two alternatives of the
  // first; and a run of two areas with one alternative each. In the second, XY 40B has to find its
  // base past the AB alternative, and AB has none.
  const Case cases[] = {
      {{alternative("XY", "35A", 12, 1)}, {"XY 35A"}, {}, "The run has one alternative"},
      {{alternative("XY", "35A", 12, 1), alternative("AB", "35A", 8, 2), alternative("XY", "40B", 14, 3)},
       {"XY 35A", "AB 35A", "XY 40B"},
       {"Area XY: against XY 35A (base)"},
       "the run's only alternative of area AB: nothing to compare it with"},
      {{alternative("XY", "35A", 12, 1), alternative("AB", "35A", 8, 2)}, {"XY 35A", "AB 35A"}, {}, "No two alternatives"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alternatives.size());
    Page p(run_of(c.alternatives));
    // Every entry of the contents leads to a place on the page, and no id is there twice.
    std::map<std::string, int> ids;
    // Counts ids over the whole page, those inside the charts included, since links and fills find
    // their target by id alone.
    for (const Element& e : p.elements)
      if (!e.attr("id").empty()) ++ids[e.attr("id")];
    for (const auto& [id, count] : ids) EXPECT_EQ(count, 1) << id;
    const Element* nav = p.all("nav").at(0);
    std::vector<std::string> entries;
    for (const Element* a : p.all("a")) {
      if (!p.inside(*a, *nav)) continue;
      EXPECT_TRUE(ids.count(a->attr("href").substr(1))) << a->attr("href");
      entries.push_back(a->text);
    }
    // The entries strictly between two named ones, that is the sub-entries of `section`. Both
    // names must be among the entries, with `section` first.
    auto after = [&](const std::string& section, const std::string& next) {
      auto from = std::find(entries.begin(), entries.end(), section), to = std::find(entries.begin(), entries.end(), next);
      return std::vector<std::string>(from + 1, to);
    };
    EXPECT_EQ(after("Zones", "Public school trips"), c.zone_parts);
    EXPECT_EQ(after("Change between alternatives", "Balance factors"), c.change_parts);
    EXPECT_TRUE(p.has_text("section", c.change_text));
    // The change chart has only the later alternatives of the compared area.
    for (const Element* t : p.all("title"))
      if (t->text.find("%") != std::string::npos) {
        // Titles with a percent sign belong to the changes. In the first and third run there is no
        // XY 40B, so there the check amounts to no such title at all.
        EXPECT_NE(t->text.find("XY 40B"), std::string::npos) << t->text;
      }
  }
}

// Three alternatives against one base: bars of each in a fill of its own, attractions beside
// productions, the inputs' change beside the trips', the zones that changed most. A baseline's
// alternative without zone inputs says so, and the baseline's notes are shown.
TEST(SummaryPage, EveryAlternativeAgainstItsBaseByPurposeInputsAndZones) {
  AlternativeResults base = alternative("XY", "35A", 12, 1), c = alternative("XY", "45C", 12, 3);
  // Index 4 is zone 5, as zones are stored from 1 upwards. The extra 5000 trips put it ahead of
  // the others, which differ from the base by the seed alone.
  c.zones[4].productions[1] += 5000;  // zone 5 changes most
  c.zones[4].households += 40;
  Page p(run_of({base, alternative("XY", "40B", 12, 2), c}));
  for (const char* end : {"productions", "attractions"}) {
    const std::string title = std::string("Change of ") + end + " by purpose (balanced) against XY 35A (base)";
    const Element* svg = nullptr;
    for (const Element* e : p.all("svg"))
      if (e->attr("aria-label") == title) svg = e;
    ASSERT_NE(svg, nullptr) << title;
    std::set<std::string> fills;
    // The text of a bar is that of the title nested in it, so "HBW, " at its start picks the bars
    // of one purpose. Two alternatives are set against the base, hence two fills.
    for (const Element* r : p.all("rect"))
      if (p.inside(*r, *svg) && r->text.rfind("HBW, ", 0) == 0) fills.insert(r->attr("fill"));
    EXPECT_EQ(fills.size(), 2u) << title;
  }
  EXPECT_EQ(p.row("Attractions by purpose (trip ends per day) and their change against XY 35A (base)", "HBW"),
            (std::vector<std::string>{"1,241", "2,241", "+1,000", "+80.6", "3,241", "+2,000", "+161.2"}));
  // The base has 12 x 100 + 78 = 1278 households in its internal zones; the added 40 are 3.1 % of
  // that. Stations have none.
  EXPECT_EQ(p.row("Inputs and trip ends of the internal zones: XY 45C against XY 35A (base)", "households"),
            (std::vector<std::string>{n(12 * 100 + 78), n(12 * 100 + 78 + 40), "+40", "+" + n(100.0 * 40 / 1278, 1)}));
  // Zone 5 gains the added 5000 and, from seed 1 to seed 3, twice the purpose number for each
  // purpose: 2 x 78 = 156. Its attractions are the same in both alternatives and add nothing.
  EXPECT_EQ(p.row("Zones with the largest changes of trip ends, XY 45C against XY 35A (base)", "zone 5").at(2), "+" + n(5000 + 156));

  RunSummary against = run_of({alternative("XY", "35A", 12, 1)});
  against.has_baseline = true;
  against.baseline.shown = "earlier";
  // The baseline covers another area than the run. Its single alternative still serves as the
  // base, and the page has to say why.
  against.baseline.alternatives = {alternative("AB", "30A", 12, 1)};
  // One flag per baseline alternative, in the same order. False means its zone inputs are not
  // known: the page then shows "not known" and leaves both change cells empty instead of counting
  // from zero.
  against.baseline.has_inputs = {false};
  against.baseline.notes = {"The baseline was written by mirab65 0.9."};
  against.baseline.run_id = "20261214T231500Z-3f9a0c1d2e4b5a69";
  against.baseline.started = "2026-12-14T23:15:00+01:00";
  against.baseline.files = {{"manifest.json", 2345, std::string(64, 'e')}};
  Page b(against);
  // Headings and links carry the date alone, the first ten characters of the start time; the full
  // time is expected once more in a table cell below.
  const std::string named = "baseline AB 30A (run 20261214T231500Z-3f9a0c1d2e4b5a69, 2026-12-14)";
  EXPECT_TRUE(b.has_text("a", "Against " + named));
  EXPECT_TRUE(b.has_text("p", "The baseline was written by mirab65 0.9."));
  EXPECT_EQ(b.row("Alternatives and their bases", "XY 35A (this run)"),
            (std::vector<std::string>{named, "the baseline's only alternative (it has none of area XY)"}));
  const std::string inputs = "Inputs and trip ends of the internal zones: XY 35A (this run) against " + named;
  EXPECT_EQ(b.row(inputs, "households"), (std::vector<std::string>{"not known", n(1278), "", ""}));
  EXPECT_TRUE(b.has_text("th", named));
  EXPECT_TRUE(b.has_text("th", "XY 35A (this run)"));
  EXPECT_TRUE(b.has_text("td", "earlier: run 20261214T231500Z-3f9a0c1d2e4b5a69, started 2026-12-14T23:15:00+01:00"));
  EXPECT_TRUE(b.has_text("td", std::string(64, 'e')));
  // A baseline without a manifest is named by its directory.
  against.baseline.run_id = against.baseline.started = "";
  Page unknown(against);
  EXPECT_TRUE(unknown.has_text("a", "Against baseline AB 30A (earlier, run not known: no manifest)"));
}

// The maps over a layer held in memory: the region's zones alone, the layer's other zone and its
// features without a zone said in words; every alternative's maps of all purposes and of each
// purpose group, and every pair's; a zone that is no internal zone of an alternative grey, and
// that grey in the legend.
TEST(SummaryPage, MapsOfTheRegionsZonesByPurposeGroupWithTheRestSaidInWords) {
  auto layer = std::make_shared<gis::ZoneLayer>();
  layer->shown = "zones.geojson";
  layer->field = "zone";
  for (int zone : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 99})
    layer->zones[zone] = {{{{zone * 1.0, 0}, {zone + 1.0, 0}, {zone + 1.0, 1}, {zone * 1.0, 1}, {zone * 1.0, 0}}}};
  layer->without_zone = 2;
  // Zones 13 and 14 are stations of XY 35A but internal zones of XY 40B. The region is therefore 1
  // to 14, and the two zones are drawn on the maps of both, grey on those of the first.
  RunSummary run = run_of({alternative("XY", "35A", 12, 1), alternative("XY", "40B", 14, 2)});
  run.layer = layer;
  const Page p(run);
  EXPECT_TRUE(p.has_text("p", "Zones of the layer that are no internal zone of the region (zones 1 to 14), not drawn "
                              "and outside the maps' extent: 99 (1 zone, 1 polygon)."));
  EXPECT_TRUE(p.has_text("p", "2 features of the layer have no zone number: not drawn."));
  size_t defined = 0;
  for (const Element* path : p.all("path")) {
    // Zone shapes are defined once under ids beginning with "zs" and drawn on the maps by
    // reference. Fourteen definitions for all the maps together show that outlines are not
    // repeated.
    if (path->attr("id").rfind("zs", 0) != 0) continue;
    ++defined;
    EXPECT_NE(path->attr("id"), "zs99");
  }
  EXPECT_EQ(defined, 14u);
  std::vector<std::string> titles;
  for (const Element* svg : p.all("svg")) {
    if (svg->attr("class") != "chart map") continue;
    titles.push_back(svg->attr("aria-label"));
    std::set<std::string> grey;
    size_t zones = 0;
    for (const Element* use : p.all("use"))
      if (p.inside(*use, *svg)) {
        ++zones;
        if (use->attr("fill") == "#e0e0e0") grey.insert(use->attr("data-zone"));
      }
    EXPECT_EQ(zones, 14u) << titles.back();
    // Matches the maps of XY 35A itself. Titles of the change maps read "by zone, XY 40B against
    // XY 35A" and do not match, so no grey zone and no grey key is expected on them.
    const bool first = titles.back().find("by zone, XY 35A") != std::string::npos;
    const std::set<std::string> stations = first ? std::set<std::string>{"13", "14"} : std::set<std::string>();
    EXPECT_EQ(grey, stations) << titles.back();
    bool keyed = false;
    for (const Element* text : p.all("text"))
      keyed = keyed || (p.inside(*text, *svg) && text->text == "not an internal zone of XY 35A");
    EXPECT_EQ(keyed, first) << titles.back();
  }
  // Eleven maps for each of the two alternatives and five for the pair, 27 in all.
  EXPECT_EQ(titles.size(), 2u * 11u + 5u);
  for (const char* title : {"Productions by zone, XY 35A (home-based work, balanced)",
                            "Attractions by zone, XY 40B (trucks, balanced)",
                            "Change of trip ends by zone, XY 40B against XY 35A (base) (productions and attractions, "
                            "non-home-based)"})
    EXPECT_NE(std::find(titles.begin(), titles.end(), title), titles.end()) << title;
}

TEST(SummaryPage, StoppedRunSaysHowItEndedAndShowsTheAlternativesThatRanToTheEnd) {
  RunSummary stopped = run_of({alternative("XY", "35A", 12, 1)});
  stopped.exit_status = 2;
  stopped.ended = "the run stopped (exit status 2): ZDATA1B.40B:7: columns 13-18: 'l2' is not a whole number";
  stopped.stopped_at = "XY 40B";
  stopped.stop_message = {"mirab65: ZDATA1B.40B:7: columns 13-18: 'l2' is not a whole number"};
  // One alternative in each state: completed, stopped, and not reached. Just the first has results
  // in `alternatives`, so the other two are known to the page from this list alone.
  stopped.control = {{"XY", "35A", "completed", {}}, {"XY", "40B", "stopped", {}}, {"XY", "45C", "not run", {}}};
  Page p(stopped);
  EXPECT_TRUE(p.has_text("div", "The run did not complete. Alternative XY 40B stopped (exit status 2). Its message:"));
  EXPECT_TRUE(p.has_text("pre", stopped.stop_message[0]));
  EXPECT_TRUE(p.has_text("td", "not run: the run stopped before it"));
  EXPECT_TRUE(p.has_text("div", "This page shows the 1 alternative that ran to the end"));
  // The charts of a run with one alternative: trips by purpose, balance factors, four of
  // households, three of its zones and the school trips. The change charts need a second one.
  EXPECT_EQ(p.all("svg").size(), 10u);

  // The same stop with no finished alternative: the page must still be well-formed and say how the
  // run ended, without empty charts or sections of results.
  stopped.alternatives.clear();
  Page none(stopped);
  EXPECT_TRUE(none.has_text("div", "No alternative ran to the end"));
  EXPECT_TRUE(none.all("svg").empty());
  EXPECT_EQ(none.all("section").size(), 3u) << "the run, the input check and the school data errors only";
  EXPECT_TRUE(none.has_text("td", stopped.ended));
}

TEST(SummaryPage, SchoolErrorsWithTheirZonesAndPersonTripsBesideTheStatisticsPageFigure) {
  RunSummary run = run_of({alternative("XY", "35A", 12, 1), alternative("XY", "40B", 12, 2)});
  run.run_id = "20261214T231500Z-3f9a0c1d2e4b5a69";
  // The second error has school number 0, which is shown as it is, so an error of a zone without a
  // school keeps its row.
  run.control = {{"XY", "35A", "completed", {}},
                 {"XY", "40B", "completed", {{"SCHOOLXY.ERR", 7, 31, "ZONE 7 SCHOOL 31 NOT IN SCHOOL FILE"},
                                             {"SCHOOLXY.ERR", 9, 0, "ZONE 9 HAS NO GRADE SCHOOL"}}}};
  // Set apart from the 8.86 of trips_per_household, so the two similar rows of the table cannot be
  // taken for each other. It is shown as 8.25.
  run.alternatives[0].statistics.internal_person_trips_per_household = 8.254;
  Page p(run);
  EXPECT_TRUE(p.has_text("td", run.run_id));
  const std::string caption = "Alternative XY 40B: 2 errors in SCHOOLXY.ERR";
  EXPECT_EQ(p.row(caption, "7"), (std::vector<std::string>{"31", "ZONE 7 SCHOOL 31 NOT IN SCHOOL FILE"}));
  EXPECT_EQ(p.row(caption, "9"), (std::vector<std::string>{"0", "ZONE 9 HAS NO GRADE SCHOOL"}));
  // An alternative without errors gets no table of its own.
  EXPECT_FALSE(p.has_text("caption", "Alternative XY 35A:"));
  EXPECT_EQ(p.row("Alternatives of the run control file", "XY 40B"), (std::vector<std::string>{"ran to the end", "2"}));

  // The statistics page's label, with what it counts, and the figure the label suggests.
  const std::string figures = "Key figures by alternative";
  EXPECT_EQ(p.row(figures, "internal person trips per household (the statistics page's label: all productions, "
                           "trucks and external stations included, per household)")[0],
            "8.86");
  EXPECT_EQ(p.row(figures, "person trips of internal zones per household (productions of the person purposes HBW "
                           "to AIRP of the internal zones, trucks left out, per household)")[0],
            "8.25");

  run.control[1].school_errors.clear();
  EXPECT_TRUE(Page(run).has_text("p", "listed no errors"));
}

TEST(SummaryPage, InputCheckFindingsWithFileAndLine) {
  RunSummary run = run_of({alternative("XY", "35A", 12, 1)});
  run.warnings = {{"ZDATA1B.35A", 12, "tab", "columns 7-12: a tab, read as one blank", 1},
                  {"ZDATA1B.35A", 0, "tab", "13 more lines with a tab", 13},
                  {"", 0, "count", "the run control file names 36 zones, ZDATA1B.35A has 35", 1}};
  run.warnings_total = 15;
  Page p(run);
  const std::string caption = "Findings of the input checker";
  EXPECT_TRUE(p.has_text("p", "found 15 things in the inputs"));
  // The findings say what the run does with them, stopping included: the section never says that
  // the run does not stop for them.
  EXPECT_TRUE(p.has_text("p", "some stop it"));
  EXPECT_FALSE(p.has_text("section", "does not stop for"));
  EXPECT_EQ(p.row(caption, "ZDATA1B.35A"), (std::vector<std::string>{"12", "columns 7-12: a tab, read as one blank"}));
  // Sought by its text because row() returns the first row of a file, and this is the second one
  // for the same file.
  EXPECT_TRUE(p.has_text("td", "13 more lines with a tab (13 findings)"));
  EXPECT_EQ(p.row(caption, "run control"),
            (std::vector<std::string>{"whole file", "the run control file names 36 zones, ZDATA1B.35A has 35"}));

  run.warnings.clear();
  run.warnings_total = 0;
  EXPECT_TRUE(Page(run).has_text("p", "found nothing to report"));
  // No findings and no check are different statements: with the same empty list, the page must not
  // claim that nothing was found.
  run.inputs_checked = false;
  EXPECT_TRUE(Page(run).has_text("p", "not checked"));
}

TEST(WritePage, ReplacesTheFileAndLeavesNothingWhenItCannotWrite) {
  testing::TempDir dir;
  const RunSummary run = run_of({alternative("XY", "35A", 12, 1)});
  // The older page shows that an existing file is replaced as a whole and not appended to.
  dir.put("summary.html", "an older page");
  write_page(run, dir.path() / "summary.html");
  EXPECT_EQ(dir.get("summary.html"), page(run));

  // The directory is not created for the caller; the message names the full path of the page.
  const auto missing = dir.path() / "no such directory" / "summary.html";
  EXPECT_EQ(testing::diagnostic_of([&] { write_page(run, missing); }),
            missing.string() + ": cannot write the summary page");
  std::filesystem::create_directory(dir.path() / "taken.html");  // a directory in the way
  // Here the target itself cannot be replaced. The test asks for some message without fixing its
  // words, then checks that the partly written file beside the target is gone.
  EXPECT_NE(testing::diagnostic_of([&] { write_page(run, dir.path() / "taken.html"); }), "");
  EXPECT_FALSE(dir.has("taken.html.part")) << "a part of a page left behind";
}

}  // namespace
}  // namespace mirab65::summary
