// Charts of the run summary page: round ticks, number formatting, escaping, binning, and that every
// chart is well-formed SVG whose texts neither overlap nor leave the view box, crowded and
// degenerate data included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "chart/chart.h"

namespace mirab65::chart {
namespace {

// The non-finite inputs of the tests; `inf` also seeds the minimum and maximum search in
// overlap().
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// ---- a minimal XML reader: throws on anything that is not well-formed -----------------------

struct Element {
  std::string name;
  // A map holds one value per key, which is how element() notices an attribute given twice.
  std::map<std::string, std::string> attrs;
  // The pieces before, between and after the children are joined in order, so "a<b/>c" gives "ac".
  std::string text;  // character data directly inside, entities decoded
  // Held by value, so the root owns the whole tree and the pointers that all() hands out point
  // into these vectors.
  std::vector<Element> children;

  // A missing attribute reads as an empty string, the same as one present but empty; callers that
  // need the attribute test for empty().
  std::string attr(const std::string& key) const {
    auto it = attrs.find(key);
    return it == attrs.end() ? std::string() : it->second;
  }
  // Every element below this one (itself excluded) named `tag`, in document order.
  std::vector<const Element*> all(const std::string& tag) const {
    // The pointers stay valid only while this element lives and its tree is not changed, so keep
    // the root in a variable as long as the result is used.
    std::vector<const Element*> out;
    for (const auto& child : children) {
      if (child.name == tag) out.push_back(&child);
      // A child goes in before its own descendants, which is what gives document order.
      auto deeper = child.all(tag);
      out.insert(out.end(), deeper.begin(), deeper.end());
    }
    return out;
  }
  // Looks at direct children only: the tooltip of a bar is the <title> inside its <rect>, and an
  // element without one yields an empty string.
  std::string title() const {
    for (const auto& child : children)
      if (child.name == "title") return child.text;
    return {};
  }
};

// A recursive descent parser around one cursor, i_: each method starts at the cursor and leaves it
// just after what it has read. It knows elements, attributes and character data only, so an XML
// declaration, a comment or a CDATA section fails with "expected a name".
class XmlReader {
 public:
  explicit XmlReader(const std::string& s) : s_(s) {}

  // White space may surround the root element, but a second root or stray text after it is an
  // error.
  Element document() {
    space();
    Element root = element();
    space();
    if (i_ != s_.size()) fail("text after the root element");
    return root;
  }

 private:
  // Every error leaves through here with the offset of the cursor; since it never returns, callers
  // need no error path of their own.
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("offset " + std::to_string(i_) + ": " + what);
  }
  // The cast matters for UTF-8: a byte above 0x7F is negative where char is signed, and passing
  // that to isspace() is undefined. name() casts for the same reason.
  void space() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  void expect(char c) {
    if (i_ >= s_.size() || s_[i_] != c) fail(std::string("expected '") + c + "'");
    ++i_;
  }
  // Reads as far as name characters go and fails on an empty result, so "<>" or "< a" is rejected
  // here.
  std::string name() {
    size_t start = i_;
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '-' || s_[i_] == ':' ||
                              s_[i_] == '_'))
      ++i_;
    if (i_ == start) fail("expected a name");
    return s_.substr(start, i_ - start);
  }
  // Character data up to `end`, its entities checked and decoded.
  std::string chars(char end) {
    // Stops in front of `end` without consuming it. Running out of input also just returns, and
    // the caller reports it: expect(quote) for an attribute, the "not closed" check for element
    // content.
    std::string out;
    while (i_ < s_.size() && s_[i_] != end) {
      char c = s_[i_];
      // Only reached for attribute values: element content is read with '<' as `end`, so there the
      // loop stops before this check.
      if (c == '<') fail("'<' in character data");
      if (c == '&') {
        // A bare '&' is caught either way: with no ';' after it the entity is unterminated, and
        // with one further on everything in between is looked up as a name that is not known.
        size_t semi = s_.find(';', i_);
        if (semi == std::string::npos) fail("unterminated entity");
        std::string entity = s_.substr(i_ + 1, semi - i_ - 1);
        // The five entities XML predefines and the one numeric reference that escape() is expected
        // to write. Any other numeric reference is refused, so a new form in escape() needs an
        // entry here.
        static const std::map<std::string, std::string> known = {
            {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"#39", "'"}};
        auto it = known.find(entity);
        if (it == known.end()) fail("unknown entity &" + entity + ";");
        out += it->second;
        // Goes on behind the ';', so decoded text is not decoded again: "&amp;lt;" becomes "&lt;"
        // and not "<".
        i_ = semi + 1;
        continue;
      }
      // XML 1.0 allows no character below 0x20 except tab, line feed and carriage return.
      if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t' && c != '\r') fail("control character");
      out += c;
      ++i_;
    }
    return out;
  }
  // Expects the cursor on '<' and returns just behind "/>" or the matching end tag. Nested
  // elements recurse, so the call stack is the list of open tags.
  Element element() {
    expect('<');
    Element e;
    e.name = name();
    for (;;) {
      space();
      // No bound check is needed: compare() accepts a position equal to the size and then compares
      // an empty string, which differs from "/>".
      if (s_.compare(i_, 2, "/>") == 0) {
        i_ += 2;
        return e;
      }
      if (i_ < s_.size() && s_[i_] == '>') {
        ++i_;
        break;
      }
      std::string key = name();
      space();
      expect('=');
      space();
      if (i_ >= s_.size() || (s_[i_] != '"' && s_[i_] != '\'')) fail("unquoted attribute " + key);
      // Either quote character may open the value, and the same one must close it, so the other
      // may appear inside unescaped.
      char quote = s_[i_++];
      std::string value = chars(quote);
      expect(quote);
      // emplace() keeps the first value and returns false for a repeated key, which XML forbids;
      // plain assignment would hide the duplicate.
      if (!e.attrs.emplace(key, value).second) fail("attribute " + key + " twice");
    }
    for (;;) {
      if (i_ >= s_.size()) fail("<" + e.name + "> not closed");
      // Must be tested before the single '<' below, or an end tag would be read as a child element
      // and fail at its '/'.
      if (s_.compare(i_, 2, "</") == 0) {
        i_ += 2;
        std::string closing = name();
        space();
        expect('>');
        if (closing != e.name) fail("</" + closing + "> closes <" + e.name + ">");
        return e;
      }
      if (s_[i_] == '<') {
        e.children.push_back(element());
      } else {
        // Stops at the next '<' or at the end of the input; the test at the top of the loop turns
        // the latter into an error.
        e.text += chars('<');
      }
    }
  }

  // A reference, not a copy: the string must outlive the reader. A temporary is fine in
  // `XmlReader(bar_chart(c)).document()`, as it lives to the end of that expression and the tree
  // returned holds its own strings.
  const std::string& s_;
  size_t i_ = 0;
};

// ---- checks every chart must pass -----------------------------------------------------------

// Whether two convex quadrilaterals share more than an edge (separating axis test).
bool overlap(const TextBox& a, const TextBox& b) {
  // Two convex shapes are apart exactly when their projections are disjoint on the normal of some
  // edge, so all four edges of both boxes are tried. Comparing only x and y ranges would report
  // false overlaps between rotated labels.
  for (const TextBox* box : {&a, &b}) {
    for (int k = 0; k < 4; ++k) {
      Point p = box->corners[k], q = box->corners[(k + 1) % 4];
      // (nx, ny) is the edge turned by a quarter. Dividing by its length in project() expresses
      // distances in view box units, so the tolerance below means the same for short and long
      // edges.
      double nx = q.y - p.y, ny = p.x - q.x;
      double length = std::hypot(nx, ny);
      // An edge without length has no direction to project on, and dividing by it would give NaN.
      if (length == 0) continue;
      auto project = [&](const TextBox& t, double& lo, double& hi) {
        lo = inf, hi = -inf;
        for (const Point& c : t.corners) {
          double d = (c.x * nx + c.y * ny) / length;
          lo = std::min(lo, d), hi = std::max(hi, d);
        }
      };
      double alo, ahi, blo, bhi;
      project(a, alo, ahi);
      project(b, blo, bhi);
      // One separating axis settles it. The 0.01 forgives rounding where boxes touch: spans 0..10
      // and 10..20 are apart, and so are 0..10.005 and 10..20.
      if (ahi <= blo + 0.01 || bhi <= alo + 0.01) return false;
    }
  }
  return true;
}

// Numbers of geometry attributes: plain decimals, no exponent, no NaN, no "-0".
bool clean_numbers(const std::string& value) {
  // Splits the value generously, so that bad forms come out as whole tokens for the strict pattern
  // to refuse: "1e-05" is one token and not a harmless "1" and "05", and "nan" comes out as a
  // word.
  static const std::regex number(R"(-?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?|[A-Za-z]+)");
  // A digit is needed on both sides of a decimal point, so ".5" and "5." fail as well as
  // exponents.
  static const std::regex plain(R"(-?\d+(?:\.\d+)?)");
  for (auto it = std::sregex_iterator(value.begin(), value.end(), number); it != std::sregex_iterator(); ++it) {
    std::string token = it->str();
    // The two functions allowed in a transform; "translate(12.5,-3) rotate(-45)" passes, while any
    // other word fails as not being a number.
    if (token == "translate" || token == "rotate") continue;
    // Refuses "-0" and "-0.00" but not "-0.5", since the whole token has to match.
    if (!std::regex_match(token, plain) || std::regex_match(token, std::regex(R"(-0(\.0+)?)"))) return false;
  }
  return true;
}

// Parses `svg` and checks what every chart must hold; returns the root for further checks.
Element checked(const std::string& svg, const Layout& layout) {
  // `layout` must come from the call that drew `svg`. All checks here are non-fatal, and markup
  // that does not parse yields an empty element, so the caller goes on and its own lookups find
  // nothing.
  Element root;
  try {
    root = XmlReader(svg).document();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "not well-formed: " << e.what();
    return root;
  }
  EXPECT_EQ(root.name, "svg");
  EXPECT_EQ(root.attr("role"), "img");
  EXPECT_FALSE(root.attr("aria-label").empty());
  EXPECT_EQ(root.attr("font-family"), "sans-serif");
  // Starting x and y at -1 makes the check for 0 fail too if the view box cannot be read.
  double x = -1, y = -1, width = 0, height = 0;
  EXPECT_EQ(std::sscanf(root.attr("viewBox").c_str(), "%lf %lf %lf %lf", &x, &y, &width, &height), 4);
  EXPECT_TRUE(x == 0 && y == 0 && std::fabs(width - layout.width) < 0.01 && std::fabs(height - layout.height) < 0.01)
      << root.attr("viewBox");
  // Searches the entire markup, labels included, so no title or name in these tests may contain
  // these letters in lower case: "finance" or "information" would fail.
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(svg.find("inf"), std::string::npos);

  // Only these attributes are held to clean_numbers(); others, such as fill, class or id, rightly
  // contain words.
  static const std::set<std::string> geometry = {"x", "y", "width", "height", "x1", "y1", "x2", "y2",
                                                 "cx", "cy", "r", "stroke-width", "viewBox", "transform", "font-size"};
  std::vector<const Element*> everything = root.all("rect");
  for (const char* tag : {"line", "text", "circle", "pattern"})
    for (const Element* e : root.all(tag)) everything.push_back(e);
  for (const Element* e : everything) {
    for (const auto& [key, value] : e->attrs) {
      if (geometry.count(key)) {
        EXPECT_TRUE(clean_numbers(value)) << e->name << " " << key << "=\"" << value << "\"";
      }
    }
  }
  for (const Element* bar : root.all("rect")) {
    if (bar->attr("class") == "chart-bar") {
      EXPECT_FALSE(bar->title().empty()) << "bar without a tooltip";
    }
  }

  // The checks below see only the boxes in the layout, so a text drawn without a box would escape
  // them; equal counts rule that out.
  EXPECT_EQ(root.all("text").size(), layout.texts.size()) << "a text without its box";
  for (size_t i = 0; i < layout.texts.size(); ++i) {
    const TextBox& t = layout.texts[i];
    // Corners and not x and width are tested, since a rotated label can leave the view box with
    // one corner alone.
    for (const Point& c : t.corners) {
      EXPECT_TRUE(c.x >= -0.01 && c.x <= layout.width + 0.01 && c.y >= -0.01 && c.y <= layout.height + 0.01)
          << "'" << t.text << "' leaves the view box at (" << c.x << ", " << c.y << ")";
    }
    // Starting at i + 1 compares each pair once and no text with itself.
    for (size_t j = i + 1; j < layout.texts.size(); ++j)
      EXPECT_FALSE(overlap(t, layout.texts[j])) << "'" << t.text << "' overlaps '" << layout.texts[j].text << "'";
  }
  return root;
}

// ---- fixtures -------------------------------------------------------------------------------

Series series(const std::string& name, const std::vector<double>& values) {
  // Colour and fill keep their defaults; tests that need others set them afterwards.
  Series s;
  s.name = name;
  s.values = values;
  return s;
}

// The order matters: entry k takes colour k of purpose_colors(), so the two lists must be changed
// together.
const std::vector<std::string> purposes = {"HBW", "HBSH", "HBSR", "HBSCH", "HBUNV", "HBO",
                                           "NHBW", "NHBO", "AIRP", "4TIRE", "SU", "COMB"};

// A colour for each of the twelve categories of the charts by purpose.
std::vector<std::string> purpose_colors() {
  return {"#004488", "#77aadd", "#882255", "#ee8866", "#774411", "#cc79a7",
          "#99ddff", "#0077bb", "#eedd88", "#bb5566", "#f2b701", "#d55e00"};
}

// Productions and attractions of three alternatives by purpose: 12 categories of 6 bars.
BarChart trips_by_purpose() {
  BarChart c;
  c.title = "Productions and attractions by trip purpose, balanced";
  c.x_label = "trip purpose";
  c.y_label = "trips per day";
  c.categories = purposes;
  c.category_colors = purpose_colors();
  c.value_unit = " trips";
  // The productions and attractions of one alternative end up next to each other, which a cluster
  // of 2 relies on.
  for (std::string alternative : {"XY 35A", "XY 35B", "XY 35C"}) {
    for (std::string end : {" productions", " attractions"}) {
      Series s = series(alternative + end, {});
      // Falls from 3,400,000 to about 283,333 at k = 11, so tall and short bars stand side by
      // side; all six series hold the same values.
      for (int k = 0; k < 12; ++k) s.values.push_back(3'400'000.0 / (k + 1));
      c.series.push_back(s);
    }
  }
  return c;
}

std::vector<double> skewed_values(size_t count) {
  // A fixed seed repeats the same values from run to run. The standard fixes what mt19937 produces
  // but not how the distribution uses it, so values can differ between standard libraries, and
  // tests should check ranges and not exact numbers.
  std::mt19937 random(11);
  std::lognormal_distribution<double> trips(2.2, 0.35);
  std::vector<double> out;
  for (size_t i = 0; i < count; ++i) out.push_back(trips(random));
  return out;
}

// ---- ticks, numbers, text -------------------------------------------------------------------

TEST(NiceTicks, RoundStepsCoverTheRange) {
  struct Case {
    double lo, hi;
    // The largest number of ticks wanted.
    int most;
    // Forbids fractional steps: 0..3 with up to 8 ticks would have room for steps of 0.5 (7
    // ticks), yet the expected step is 1.
    bool whole;
    std::vector<double> values;
    // The decimals that labels need to show the step exactly: 1 for a step of 0.5, 6 for 0.000005.
    int decimals;
  };
  // The expected step is the smallest round one that keeps within the limit. For -6.5..12.6 and 7
  // ticks, steps of 2 would need 12 ticks from -8 to 14, so steps of 5 give 6 ticks from -10 to
  // 15. For 0..7 and 6 ticks, steps of 1 would need 8, so 2 is taken.
  const Case cases[] = {
      {0, 3'400'000, 7, false, {0, 1e6, 2e6, 3e6, 4e6}, 0},
      {-6.5, 12.6, 7, false, {-10, -5, 0, 5, 10, 15}, 0},
      {0, 2.0, 7, false, {0, 0.5, 1.0, 1.5, 2.0}, 1},
      {0.000012, 0.000034, 6, false, {0.00001, 0.000015, 0.00002, 0.000025, 0.00003, 0.000035}, 6},
      {0, 7.3e12, 6, false, {0, 2e12, 4e12, 6e12, 8e12}, 0},
      {-7, -3, 6, false, {-7, -6, -5, -4, -3}, 0},
      {0, 7, 6, false, {0, 2, 4, 6, 8}, 0},
      {0, 3, 8, true, {0, 1, 2, 3}, 0},
      {0.3, 0.7, 5, false, {0.3, 0.4, 0.5, 0.6, 0.7}, 1},
      {5, 5, 6, false, {0, 1, 2, 3, 4, 5}, 0},        // one value reaches to zero
      {-2.5, -2.5, 6, false, {-2.5, -2, -1.5, -1, -0.5, 0}, 1},
      {0, 0, 6, false, {0, 0.2, 0.4, 0.6, 0.8, 1.0}, 1},  // nothing: 0..1
      {nan, 4, 6, false, {0, 0.2, 0.4, 0.6, 0.8, 1.0}, 1},
      {inf, -inf, 3, false, {0, 0.5, 1.0}, 1},
      {40, -5, 4, false, {-20, 0, 20, 40}, 0},          // ends given the wrong way round
  };
  for (const auto& c : cases) {
    Ticks t = nice_ticks(c.lo, c.hi, c.most, c.whole);
    SCOPED_TRACE(std::to_string(c.lo) + " .. " + std::to_string(c.hi));
    // Has to be fatal, because the loop below indexes both lists by the same i.
    ASSERT_EQ(t.values.size(), c.values.size());
    // Allows a few units in the last place, as ticks such as 0.3 or 0.000015 have no exact binary
    // form.
    for (size_t i = 0; i < t.values.size(); ++i) EXPECT_DOUBLE_EQ(t.values[i], c.values[i]);
    EXPECT_EQ(t.decimals, c.decimals);
  }
}

TEST(NiceTicks, RandomRangesGetFewRoundTicksWithZeroWhenTheRangeReachesIt) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> unit(-1, 1);
  // Scales from 1e-6 to 1e12, so the steps cover both many decimals and many thousands separators.
  std::uniform_int_distribution<int> exponent(-6, 12), most(2, 12);
  for (int trial = 0; trial < 2000; ++trial) {
    double scale = std::pow(10.0, exponent(random));
    double a = unit(random) * scale, b = unit(random) * scale;
    double lo = std::min(a, b), hi = std::max(a, b);
    int n = most(random);
    Ticks t = nice_ticks(lo, hi, n);
    SCOPED_TRACE(std::to_string(lo) + " .. " + std::to_string(hi) + " in " + std::to_string(n));
    ASSERT_GE(t.values.size(), 2u);
    // A range on both sides of zero needs at least three ticks, one below, zero and one above, so
    // a limit of 2 is exceeded there: -1..1 cannot be covered by fewer.
    EXPECT_LE(t.values.size(), static_cast<size_t>(std::max(n, lo < 0 && hi > 0 ? 3 : 2)));
    EXPECT_LE(t.values.front(), lo);
    EXPECT_GE(t.values.back(), hi);
    // Scales the step to 1..10. The 10 is accepted below because log10() of a power of ten may
    // come out a hair under the whole number, and floor() then takes the next lower exponent.
    double mantissa = t.step / std::pow(10.0, std::floor(std::log10(t.step)));
    bool round = false;
    for (double m : {1, 2, 5, 10}) round = round || std::fabs(mantissa - m) < 1e-9;
    EXPECT_TRUE(round) << t.step;
    // The comparison is exact, so a tick that accumulated rounding error, such as 1e-17 in place
    // of 0, fails.
    if (lo <= 0 && hi >= 0) {
      EXPECT_NE(std::find(t.values.begin(), t.values.end(), 0.0), t.values.end());
    }
    // Labels at the step's decimals are all different.
    std::set<std::string> labels;
    for (double v : t.values) labels.insert(format_number(v, t.decimals));
    // The set drops repeats, so too few decimals show up as a smaller size: 0, 0.5 and 1 without
    // decimals give only two different labels.
    EXPECT_EQ(labels.size(), t.values.size());
  }
}

TEST(FormatNumber, ThousandsSeparatorsFixedDecimalsAndNoNegativeZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // 999.999 with two decimals shows that separators depend on the rounded number: it gains a digit
  // and needs a comma. Likewise the sign is dropped after rounding, so -0.0001 becomes "0.00".
  const Case cases[] = {
      {1234567, 0, "1,234,567"},       {-1234.5, 1, "-1,234.5"},   {123456.789, 2, "123,456.79"},
      {999.999, 2, "1,000.00"},        {12, 0, "12"},              {100, 0, "100"},
      {0.00002, 5, "0.00002"},         {-0.0001, 2, "0.00"},       {-0.0, 0, "0"},
      {-0.4, 0, "0"},                  {1e15, 0, "1,000,000,000,000,000"},
      {0.5, 3, "0.500"},               {nan, 2, "n/a"},            {-inf, 0, "n/a"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_number(c.value, c.decimals), c.text) << c.value;
  // The longest text a finite double can give, which a buffer of modest fixed size would cut off.
  std::string largest = format_number(std::numeric_limits<double>::max(), 2);
  EXPECT_EQ(largest.substr(0, 8), "179,769,");
  // 309 digits in groups of three need (309 - 1) / 3 = 102 commas; with ".00" that makes 414
  // characters.
  EXPECT_EQ(largest.size(), 309 + 102 + 3u);  // digits, separators, ".00"
}

TEST(Escape, MarkupCharactersControlCharactersAndBrokenUtf8) {
  EXPECT_EQ(escape("a<b & \"c\" 'd' >"), "a&lt;b &amp; &quot;c&quot; &#39;d&#39; &gt;");
  // The literal is split after \x01 because a hex escape takes every hex digit that follows, the
  // 'e' of "end" included. The tab is kept, while the control character becomes a space.
  EXPECT_EQ(escape("tab\tline\x01" "end"), "tab\tline end");
  EXPECT_EQ(escape("Z\xC3\xBCrich \xE2\x89\xA5 5"), "Z\xC3\xBCrich \xE2\x89\xA5 5");  // kept
  // Only the broken byte is replaced, by U+FFFD (EF BF BD in UTF-8). \xC3 announces a second byte,
  // but '(' is none and must survive.
  EXPECT_EQ(escape("bad \xC3( \xFF"), "bad \xEF\xBF\xBD( \xEF\xBF\xBD");
  // These bytes would encode U+D800. Each of the three is replaced on its own, hence three
  // replacement characters.
  EXPECT_EQ(escape("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // a surrogate is no character
}

TEST(TextWidth, NeverNarrowerThanDejaVuSans) {
  // Widths of DejaVu Sans, the widest of the common default sans-serif fonts, as a browser
  // rendered them.
  struct Case {
    const char* text;
    double size;
    bool bold;
    double rendered;
  };
  const Case cases[] = {
      {"XY 35A productions", 12, false, 117.28},
      {"no adjustment (1.0)", 12, false, 119.20},
      {"change of productions (%)", 13, false, 171.60},
      {"1.5", 12, false, 19.08},
      {"4TIRE", 12, false, 34.40},
      {"HBSCH", 12, false, 42.04},
      {"39,752", 12, false, 41.97},
      {"3,000,000", 12, false, 61.03},
      {"zone 2786", 12, false, 62.94},
      {"Productions and attractions by trip purpose, balanced", 16, true, 489.41},
      {"Regional households by autos and workers, without children", 16, true, 546.89},
  };
  for (const auto& c : cases) {
    double estimate = text_width(c.text, c.size, c.bold);
    // The overlap checks trust these estimates: if they were too small, labels could pass there
    // and still collide in a browser.
    EXPECT_GE(estimate, c.rendered) << c.text;
    // "1.5" at size 12, for example, may be estimated at 19.08 to about 22.9.
    EXPECT_LE(estimate, c.rendered * 1.2) << c.text << ": so wide that charts waste room";
  }
}

// ---- binning --------------------------------------------------------------------------------

TEST(BinValues, RoundEqualBinsHoldEveryFiniteValue) {
  std::vector<double> values = skewed_values(5000);
  values.push_back(nan);
  values.push_back(inf);
  Bins b = bin_values(values);
  // Bin i lies between edges i and i + 1, so there is one edge more than there are counts.
  ASSERT_EQ(b.edges.size(), b.counts.size() + 1);
  EXPECT_GE(b.counts.size(), 10u);
  EXPECT_LE(b.counts.size(), 60u);
  double sum = 0;
  for (double c : b.counts) sum += c;
  // Exact equality is fine, as whole numbers of this size are exact in a double. It shows that no
  // finite value was lost or counted twice and that the NaN and the infinity were left out.
  EXPECT_EQ(sum, 5000);
  double step = b.edges[1] - b.edges[0];
  for (size_t i = 1; i < b.edges.size(); ++i) EXPECT_NEAR(b.edges[i] - b.edges[i - 1], step, step * 1e-9);
  // The end of the search stops short of the two non-finite values appended above, which would
  // spoil the minimum and maximum.
  EXPECT_LE(b.edges.front(), *std::min_element(values.begin(), values.begin() + 5000));
  EXPECT_GE(b.edges.back(), *std::max_element(values.begin(), values.begin() + 5000));
  // With room for two ticks, nice_ticks() returns 0 and the smallest round number not below
  // `step`. That equals `step` only if it is round itself; a step of 0.3 would give 0.5.
  Ticks round = nice_ticks(0, step, 2);
  EXPECT_DOUBLE_EQ(round.values.back(), step) << "step " << step << " is not 1, 2 or 5 x 10^k";
}

TEST(BinValues, EdgeCases) {
  EXPECT_TRUE(bin_values({}).counts.empty());
  EXPECT_TRUE(bin_values({nan, inf}).counts.empty());

  Bins one = bin_values({7.5, 7.5, 7.5});  // a single value: one bin around it
  ASSERT_EQ(one.counts.size(), 1u);
  EXPECT_EQ(one.counts[0], 3);
  // A bin holds its lower edge but not its upper one, so the value may lie on the first edge but
  // must be below the second.
  EXPECT_LE(one.edges[0], 7.5);
  EXPECT_GT(one.edges[1], 7.5);

  std::vector<double> zero_to_hundred;  // the largest value on an edge: the last bin is closed
  for (int i = 0; i <= 100; ++i) zero_to_hundred.push_back(i);
  Bins ends = bin_values(zero_to_hundred);
  EXPECT_EQ(ends.edges, (std::vector<double>{0, 50, 100}));
  // 0 to 49 make 50 values. The 50 belongs to the bin that starts there, and 100, on the last
  // edge, is kept as well, which makes 51.
  EXPECT_EQ(ends.counts, (std::vector<double>{50, 51}));
}

// ---- charts ---------------------------------------------------------------------------------

struct Drawn {
  std::string svg;
  // Filled by the same call that produced `svg`, as checked() requires.
  Layout layout;
  std::vector<std::string> whole;  // labels that must be shown in full, not shortened
};

TEST(Charts, CrowdedChartsAreWellFormedAndNoTextsOverlapOrLeaveTheViewBox) {
  // Functions and not finished charts, so that each one is drawn inside the loop below, under the
  // trace that names it.
  const std::vector<std::pair<const char*, std::function<Drawn()>>> charts = {
      {"12 purposes, 3 alternatives x 2",
       [] {
         Drawn d;
         d.svg = bar_chart(trips_by_purpose(), &d.layout);
         d.whole = purposes;
         return d;
       }},
      {"the same squeezed into 300 units",
       [] {
         BarChart c = trips_by_purpose();
         // 72 bars in 300 units leave little more than 4 units for each, even before margins and
         // gaps.
         c.width = 300;
         c.cluster = 2;
         Drawn d;
         d.svg = bar_chart(c, &d.layout);
         d.whole = purposes;
         return d;
       }},
      {"long category names, long title and axis titles, non-ASCII",
       [] {
         BarChart c;
         c.title = "Home-based and non-home-based trips of every purpose in the region of Z\xC3\xBCrich, by "
                   "purpose, for the alternative with the longest name that a modeller could give it";
         c.y_label = "trips per day, all modes, all times of day, counted at their production end (trips)";
         c.x_label = c.y_label;
         for (const char* name : {"home-based work", "home-based shopping", "home-based social-recreational",
                                  "home-based school", "home-based university", "home-based other",
                                  "non-home-based work", "non-home-based other", "airport", "four-tire trucks",
                                  "single-unit trucks", "combination trucks and every other kind of heavy vehicle "
                                  "that a region could count on its roads"})
           c.categories.push_back(name);
         c.category_colors = purpose_colors();
         c.series = {series("XY 35A", {2.1e6, 1.4e6, 9e5, 6.2e5, 1.8e5, 2.6e6, 7.5e5, 1.9e6, 4.2e4, 3.1e5, 1.2e5, 9.5e4})};
         Drawn d;
         d.svg = bar_chart(c, &d.layout);
         // All categories but the last must appear in full; the last is so long that it may be
         // shortened.
         d.whole.assign(c.categories.begin(), c.categories.end() - 1);
         return d;
       }},
      {"percent change, negative and positive",
       [] {
         BarChart c;
         c.title = "Change of productions, XY 35B against XY 35A";
         c.y_label = "change (%)";
         c.categories = purposes;
         c.category_colors = purpose_colors();
         // Mixed signs and an exact zero, so bars go both ways from the zero line and one has no
         // height.
         c.series = {series("change", {4.2, -1.3, 2.8, -6.5, 0.4, 3.3, 1.1, -0.8, 12.6, -2.2, 0, 5.1})};
         c.value_unit = "%";
         Drawn d;
         d.svg = bar_chart(c, &d.layout);
         return d;
       }},
      {"balance factors with a reference line and a legend in rows",
       [] {
         BarChart c;
         c.title = "Balance factors";
         c.categories = purposes;
         c.reference = ReferenceLine{1.0, "no adjustment (factor 1.0)"};
         for (int s = 0; s < 8; ++s) {
           c.series.push_back(series("alternative XY 3" + std::to_string(s) + "A with a long name", {}));
           // Runs in steps of 0.125 from 0.5 to 2.0, so the bars end both below and above the
           // reference line at 1.0.
           for (int k = 0; k < 12; ++k) c.series.back().values.push_back(0.5 + 0.125 * ((k + s) % 13));
         }
         c.width = 420;
         Drawn d;
         d.svg = bar_chart(c, &d.layout);
         return d;
       }},
      {"huge values",
       [] {
         BarChart c;
         c.title = "Huge";
         c.y_label = "trips";
         c.categories = {"a", "b", "c"};
         // More than two orders of magnitude apart and of both signs, with wide axis labels.
         c.series = {series("s", {9.9e14, 3e12, -4.5e14})};
         Drawn d;
         d.svg = bar_chart(c, &d.layout);
         return d;
       }},
      {"tiny values",
       [] {
         BarChart c;
         c.title = "Tiny";
         c.y_label = "share";
         c.categories = {"a", "b", "c"};
         c.series = {series("s", {0.0000012, 0.0000034, 0.0000007}), series("t", {0.0000021, 0.0000001, 0.0000029})};
         Drawn d;
         d.svg = bar_chart(c, &d.layout);
         return d;
       }},
      {"life-style cells",
       [] {
         BarChart c;
         c.title = "Households by autos and workers, with children";
         c.x_label = "autos per household";
         c.y_label = "households";
         c.categories = {"0 autos", "1 auto", "2 autos", "3+ autos"};
         c.series = {series("0 workers", {42000, 61000, 30500, 8200}),
                     series("1 worker", {9100, 88000, 71000, 14800}),
                     series("2+ workers", {1200, 15200, 96000, 38800})};
         Drawn d;
         d.svg = bar_chart(c, &d.layout);
         d.whole = c.categories;
         return d;
       }},
      {"life-style cells in groups under their autos, squeezed",
       [] {
         BarChart c;
         c.title = "Households by autos and persons, with children";
         c.x_label = "persons per household, by autos per household";
         c.y_label = "households";
         for (const char* autos : {"0 autos", "1 auto", "2 autos", "3+ autos"}) {
           // Four groups of four cover the 16 categories exactly. The category names repeat from
           // group to group, so only position ties a category to its group.
           c.groups.push_back({autos, 4});
           for (const char* persons : {"1", "2", "3", "4+"}) c.categories.push_back(persons);
         }
         for (const char* name : {"XY 35A", "XY 40B", "XY 40C"}) {
           c.series.push_back(series(name, {}));
           // Gives 0, 7000, 3000, 10000 and so on up to k = 15, an uneven pattern that includes
           // zeros.
           for (int k = 0; k < 16; ++k) c.series.back().values.push_back(1000.0 * ((k * 7) % 11));
         }
         c.width = 300;
         Drawn d;
         d.svg = bar_chart(c, &d.layout);
         // One label shown in full satisfies this check, even though "4+" belongs to four
         // categories.
         d.whole = {"4+", "0 autos", "3+ autos"};
         return d;
       }},
      {"histogram of 5000 zones",
       [] {
         Histogram h;
         h.title = "Trips per household across the zones";
         h.x_label = "trips per household";
         h.y_label = "zones";
         h.count_unit = "zones";
         h.bins = bin_values(skewed_values(5000));
         Drawn d;
         d.svg = histogram(h, &d.layout);
         return d;
       }},
      {"histogram of a bin per zone, narrow",
       [] {
         Histogram h;
         h.title = "One bin per zone";
         h.y_label = "trips";
         // 5001 edges for the 5000 counts of the next line. At 320 units there are more than 15
         // bins to a unit, so bars are far thinner than one unit.
         for (int i = 0; i <= 5000; ++i) h.bins.edges.push_back(i + 1);
         // Spreads the counts over 0..999 without a random generator; the largest product, 4999 *
         // 7919, is about 39.6 million and fits an int.
         for (int i = 0; i < 5000; ++i) h.bins.counts.push_back((i * 7919) % 1000);
         h.width = 320;
         Drawn d;
         d.svg = histogram(h, &d.layout);
         return d;
       }},
      {"ten zones ranked, long labels and a negative value",
       [] {
         RankedBars r;
         r.title = "Ten zones with the most attractions";
         r.x_label = "attractions (trips per day)";
         for (int i = 0; i < 10; ++i) r.items.push_back({"zone " + std::to_string(1234 + 371 * i), 41000.0 - 2300 * i, ""});
         r.items[3].label = "zone 4321, the regional shopping centre next to the airport and the university campus";
         // A bar that points the other way, whose value label still has to be shown in full with
         // its sign and comma.
         r.items[7].value = -12345;
         Drawn d;
         d.svg = ranked_bars(r, &d.layout);
         d.whole = {"zone 1234", "-12,345"};
         return d;
       }},
  };
  for (const auto& [name, draw] : charts) {
    SCOPED_TRACE(name);
    Drawn d = draw();
    Element root = checked(d.svg, d.layout);
    // Filled from the parsed markup and not from the layout, so `whole` is compared with what a
    // browser would show, entities decoded.
    std::set<std::string> texts;
    for (const Element* t : root.all("text")) texts.insert(t->text);
    for (const auto& label : d.whole) EXPECT_TRUE(texts.count(label)) << "'" << label << "' not shown in full";
  }
}

// The rect of each bar: category, series and value as its tooltip says them.
std::map<std::string, const Element*> bars_by_tooltip(const Element& root) {
  // Bars with the same tooltip share one entry, so a test that counts bars here needs distinct
  // tooltips. The pointers point into `root`, which must outlive their use.
  std::map<std::string, const Element*> out;
  for (const Element* r : root.all("rect"))
    if (r->attr("class") == "chart-bar") out[r->title()] = r;
  return out;
}

// stod() throws on an empty string, so a missing attribute fails the test instead of passing as 0.
double number(const Element* e, const char* key) { return std::stod(e->attr(key)); }

TEST(BarChart, BarHeightsAreProportionalAndNegativeBarsHangBelowTheZeroLine) {
  BarChart c;
  c.title = "Change";
  c.categories = {"HBW", "HBSH", "HBSR"};
  c.series = {series("XY 35A", {1000, 2000, -500})};
  c.value_unit = " trips";
  Layout layout;
  Element root = checked(bar_chart(c, &layout), layout);
  auto bars = bars_by_tooltip(root);
  ASSERT_EQ(bars.size(), 3u);
  const Element* one = bars["HBW, XY 35A: 1,000 trips"];
  const Element* two = bars["HBSH, XY 35A: 2,000 trips"];
  const Element* minus = bars["HBSR, XY 35A: -500 trips"];
  // Looking up an unknown tooltip with [] inserts a null pointer, so this must come before the
  // first dereference.
  ASSERT_TRUE(one && two && minus);
  // Tolerances of 0.02 here and below leave room for the rounding of printed coordinates.
  EXPECT_NEAR(number(two, "height"), 2 * number(one, "height"), 0.02);
  EXPECT_NEAR(number(minus, "height"), number(one, "height") / 2, 0.02);
  auto zero = root.all("line");
  auto it = std::find_if(zero.begin(), zero.end(), [](const Element* l) { return l->attr("class") == "chart-zero"; });
  ASSERT_NE(it, zero.end()) << "no zero line under negative values";
  double zero_y = number(*it, "y1");
  // In SVG, y grows downwards and a rect is placed by its top edge: a positive bar meets the zero
  // line with y + height, a negative one with y.
  EXPECT_NEAR(number(one, "y") + number(one, "height"), zero_y, 0.02);
  EXPECT_NEAR(number(minus, "y"), zero_y, 0.02);

  c.series[0].values[2] = 500;  // all positive: a base line, no zero line
  std::string positive = bar_chart(c);
  EXPECT_EQ(positive.find("chart-zero"), std::string::npos);
}

TEST(BarChart, GroupsAreLabelledUnderTheirCategoriesOnlyWhenTheyHoldEachCategoryOnce) {
  BarChart c;
  c.title = "Households by autos and workers";
  c.categories = {"0", "1", "2+", "0", "1", "2+"};
  // The values differ so that each bar has a tooltip of its own, although the category names
  // repeat.
  c.series = {series("XY 35A", {1, 2, 3, 4, 5, 6})};
  c.groups = {{"0 autos", 3}, {"1 auto", 3}};
  Layout layout;
  Element root = checked(bar_chart(c, &layout), layout);
  std::map<std::string, double> group_x;
  double category_y = 0, group_y = 0;
  for (const Element* t : root.all("text")) {
    if (t->text == "0 autos" || t->text == "1 auto") {
      group_x[t->text] = number(t, "x");
      group_y = number(t, "y");
    }
    if (t->text == "2+") category_y = number(t, "y");
  }
  ASSERT_EQ(group_x.size(), 2u);
  EXPECT_GT(group_y, category_y) << "group labels under the category labels";
  // Each group label centred under its three bars.
  auto bars = bars_by_tooltip(root);
  auto middle = [&](const std::string& tip) { return number(bars[tip], "x") + number(bars[tip], "width") / 2; };
  // The middle bar of three is category "1": value 2 in the first group and 5 in the second.
  EXPECT_NEAR(group_x["0 autos"], middle("1, XY 35A: 2"), 0.02);
  EXPECT_NEAR(group_x["1 auto"], middle("1, XY 35A: 5"), 0.02);
  auto lines = root.all("line");
  // Two groups need one separator, between them.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const Element* l) { return l->attr("class") == "chart-group"; }), 1);

  // The first set covers 5 of the 6 categories. The second adds up to 6 but holds an empty group,
  // so checking the sum alone would not be enough.
  for (const std::vector<CategoryGroup>& wrong : {std::vector<CategoryGroup>{{"0 autos", 3}, {"1 auto", 2}},
                                                  std::vector<CategoryGroup>{{"0 autos", 6}, {"1 auto", 0}}}) {
    c.groups = wrong;
    std::string svg = bar_chart(c, &layout);
    EXPECT_EQ(svg.find("0 autos"), std::string::npos) << "groups that do not hold every category once are left out";
  }
}

TEST(BarChart, CategoryColoursWithSeriesToldApartByPattern) {
  BarChart c;
  // Becomes part of the pattern ids. Charts placed inline in one page share its id space, so equal
  // ids could make one chart use the patterns of another.
  c.id = "trips";
  c.title = "Trips";
  c.categories = {"HBW", "HBSH"};
  c.category_colors = {purpose_colors()[0], purpose_colors()[1]};
  c.series = {series("productions", {10, 20}), series("attractions", {12, 18}), series("XY 35B", {11, 19})};
  Layout layout;
  Element root = checked(bar_chart(c, &layout), layout);
  std::map<std::string, const Element*> patterns;
  for (const Element* p : root.all("pattern")) patterns[p->attr("id")] = p;
  auto bars = bars_by_tooltip(root);
  for (int k = 0; k < 2; ++k) {
    std::string color = purpose_colors()[static_cast<size_t>(k)];
    std::string category = c.categories[k];
    // First series solid in the purpose's colour.
    EXPECT_EQ(bars[category + ", productions: " + (k ? "20" : "10")]->attr("fill"), color);
    // Second hatched: a pattern of this chart drawn in the purpose's colour.
    std::string fill = bars[category + ", attractions: " + (k ? "18" : "12")]->attr("fill");
    std::smatch id;
    // The group captures the id without "url(#" and ")". `fill` is a named variable because the
    // match keeps iterators into it.
    ASSERT_TRUE(std::regex_match(fill, id, std::regex(R"(url\(#(chart-trips-.+)\))"))) << fill;
    ASSERT_TRUE(patterns.count(id[1])) << "pattern " << id[1] << " not defined";
    bool drawn_in_colour = false;
    for (const Element* r : patterns[id[1]]->all("rect")) drawn_in_colour = drawn_in_colour || r->attr("fill") == color;
    EXPECT_TRUE(drawn_in_colour);
    // Third light: a flat tint, outlined.
    const Element* light = bars[category + ", XY 35B: " + (k ? "19" : "11")];
    // A colour and not a "url(#...)" reference, so this series is told apart by tint and outline,
    // without a pattern.
    EXPECT_EQ(light->attr("fill").substr(0, 1), "#");
    EXPECT_NE(light->attr("fill"), color);
    EXPECT_FALSE(light->attr("stroke").empty());
  }
  // The legend tells the patterns apart, in a neutral colour.
  std::set<std::string> texts;
  for (const Element* t : root.all("text")) texts.insert(t->text);
  for (const char* name : {"productions", "attractions", "XY 35B"}) EXPECT_TRUE(texts.count(name)) << name;

  // Another chart's patterns have other ids.
  c.id = "other";
  EXPECT_EQ(bar_chart(c).find("chart-trips-"), std::string::npos);
}

TEST(BarChart, ClustersOfSeriesStandApart) {
  BarChart c;
  c.title = "Productions and attractions";
  c.categories = {"HBW", "HBSH"};
  c.series = {series("XY 35A productions", {10, 20}), series("XY 35A attractions", {12, 18}),
              series("XY 35B productions", {11, 19}), series("XY 35B attractions", {13, 17})};
  c.cluster = 2;
  Layout layout;
  Element root = checked(bar_chart(c, &layout), layout);
  // Left edges of the four bars of the first category. rfind(..., 0) == 0 is a test for a prefix,
  // and the order is that of the markup.
  std::vector<double> left;
  for (const Element* bar : root.all("rect"))
    if (bar->attr("class") == "chart-bar" && bar->title().rfind("HBW", 0) == 0) left.push_back(number(bar, "x"));
  ASSERT_EQ(left.size(), 4u);
  // left[1] - left[0] is the distance between bars of one cluster, left[2] - left[1] the one
  // across the gap, which has to be clearly larger.
  EXPECT_GT(left[2] - left[1], 1.3 * (left[1] - left[0]));
  EXPECT_NEAR(left[3] - left[2], left[1] - left[0], 0.02);
}

TEST(BarChart, LegendOnlyWhenSeriesOrPatternsNeedIt) {
  auto texts_of = [](const BarChart& c) {
    Layout layout;
    Element root = checked(bar_chart(c, &layout), layout);
    std::set<std::string> out;
    for (const Element* t : root.all("text")) out.insert(t->text);
    return out;
  };
  BarChart c;
  c.title = "Public school trips";
  c.categories = {"elementary", "middle", "high"};
  c.series = {series("XY 35A", {182000, 76500, 91200})};
  c.series[0].color = "#336699";
  EXPECT_EQ(texts_of(c).count("XY 35A"), 0u) << "a legend for a single plain series";
  // The lambda above has already put this chart through checked(), so parsing is enough here.
  Element root = XmlReader(bar_chart(c)).document();
  for (const auto& [tip, bar] : bars_by_tooltip(root)) EXPECT_EQ(bar->attr("fill"), "#336699") << tip;

  // A single series gets a legend once it is hatched, as the reader then needs to know what the
  // pattern means.
  c.series[0].fill = Fill::hatched;
  EXPECT_EQ(texts_of(c).count("XY 35A"), 1u) << "no legend for a pattern";

  c.series[0].fill = Fill::automatic;
  c.series.push_back(series("XY 35B", {185500, 78100, 90400}));
  auto both = texts_of(c);
  EXPECT_EQ(both.count("XY 35A") + both.count("XY 35B"), 2u);
}

TEST(BarChart, LegendWrapsIntoRows) {
  BarChart c;
  c.title = "Households";
  c.categories = {"0 autos", "1 auto"};
  for (int s = 0; s < 6; ++s) c.series.push_back(series("household size " + std::to_string(s + 1), {1.0 + s, 2.0}));
  c.width = 360;
  Layout layout;
  checked(bar_chart(c, &layout), layout);
  // Rounded to whole units, so that tiny differences in y within a row do not count as separate
  // rows.
  std::set<long> rows;
  for (const auto& t : layout.texts)
    if (t.text.rfind("household size", 0) == 0) rows.insert(std::lround(t.corners[0].y));
  EXPECT_GE(rows.size(), 3u);
}

TEST(BarChart, ReferenceLineAtItsValue) {
  BarChart c;
  c.title = "Balance factors";
  c.categories = {"HBW", "HBSH"};
  c.series = {series("factor", {0.5, 2.0})};
  c.reference = ReferenceLine{1.0, "no adjustment"};
  Layout layout;
  Element root = checked(bar_chart(c, &layout), layout);
  auto bars = bars_by_tooltip(root);
  const Element* full = bars["HBSH, factor: 2"];
  ASSERT_TRUE(full);
  double base = number(full, "y") + number(full, "height");
  for (const Element* l : root.all("line")) {
    if (l->attr("class") != "chart-ref") continue;
    // The bar of 2.0 starts at zero, so 1.0 lies at half its height above the base.
    EXPECT_NEAR(number(l, "y1"), base - number(full, "height") / 2, 0.02);
    // One matching line is enough; falling out of the loop means that there was none.
    return;
  }
  ADD_FAILURE() << "no reference line";
}

TEST(Charts, MarkupInTextsAndColoursStaysInert) {
  BarChart c;
  c.id = "a\"b<c";
  c.title = "<script>alert('x')</script> & \"quotes\"";
  c.y_label = "trips </text>";
  c.categories = {"a<b", "c&d"};
  c.series = {series("s>t", {1, 2}), series("u'v", {3, 4})};
  // Would end the fill attribute and add a new one if it were copied into the markup as it is.
  c.series[0].color = "red\" onload=\"alert(1)";
  c.series[1].color = "#abc";
  Layout layout;
  Element root = checked(bar_chart(c, &layout), layout);
  // Decoded, the label equals the title exactly: markup characters are escaped and not removed.
  EXPECT_EQ(root.attr("aria-label"), c.title);
  EXPECT_TRUE(root.all("script").empty());
  auto bars = bars_by_tooltip(root);
  ASSERT_TRUE(bars.count("a<b, s>t: 1") && bars.count("c&d, u'v: 4"));
  // A colour that is not recognised is replaced by some six-digit one, while the short "#abc" of
  // the other series is expanded.
  EXPECT_TRUE(std::regex_match(bars["a<b, s>t: 1"]->attr("fill"), std::regex("#[0-9a-f]{6}")));
  EXPECT_EQ(bars["c&d, u'v: 4"]->attr("fill"), "#aabbcc");
}

TEST(Charts, DegenerateDataDrawsWithoutBreaking) {
  // `layout` is taken by reference on purpose: callers fill it in the same expression through
  // &layout. A copy could be made before the chart is drawn, as the order in which arguments are
  // evaluated is not fixed.
  auto texts_of = [](const std::string& svg, const Layout& layout) {
    Element root = checked(svg, layout);
    std::vector<std::string> out;
    for (const Element* t : root.all("text")) out.push_back(t->text);
    return out;
  };
  auto has = [](const std::vector<std::string>& texts, const std::string& s) {
    return std::find(texts.begin(), texts.end(), s) != texts.end();
  };
  // Reused for every chart below, so each call has to replace its content; boxes left from an
  // earlier chart would break the count in checked().
  Layout layout;

  BarChart empty;
  empty.title = "Nothing";
  EXPECT_TRUE(has(texts_of(bar_chart(empty, &layout), layout), "no data"));
  empty.categories = {"a", "b"};
  // One series without a finite value and one shorter than the list of categories; together they
  // leave nothing to draw.
  empty.series = {series("s", {nan, inf}), series("t", {})};
  EXPECT_TRUE(has(texts_of(bar_chart(empty, &layout), layout), "no data"));
  EXPECT_TRUE(has(texts_of(ranked_bars(RankedBars{}, &layout), layout), "no data"));
  EXPECT_TRUE(has(texts_of(histogram(Histogram{}, &layout), layout), "no data"));
  Histogram mismatched;
  // Three edges ask for two counts, but there is only one, so the bins are treated as no data.
  mismatched.bins = {{0, 1, 2}, {5}};
  EXPECT_TRUE(has(texts_of(histogram(mismatched, &layout), layout), "no data"));

  BarChart zeros;
  zeros.title = "All zeros";
  zeros.categories = {"a", "b"};
  zeros.series = {series("s", {0, 0})};
  auto texts = texts_of(bar_chart(zeros, &layout), layout);
  EXPECT_TRUE(has(texts, "0.0") && has(texts, "1.0")) << "axis 0..1";

  BarChart some;  // NaN and infinite values are left out, the rest drawn
  some.title = "Some";
  some.categories = {"a", "b", "c", "d"};
  some.series = {series("s", {nan, 5, inf, -inf})};
  std::string svg = bar_chart(some, &layout);
  Element root = checked(svg, layout);
  auto bars = bars_by_tooltip(root);
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars.begin()->first, "b, s: 5");

  BarChart single;
  single.title = "One";
  single.categories = {"only"};
  single.series = {series("s", {42})};
  EXPECT_EQ(bars_by_tooltip(checked(bar_chart(single, &layout), layout)).size(), 1u);

  Histogram one_bin;
  one_bin.title = "One bin";
  one_bin.count_unit = "zones";
  one_bin.bins = bin_values({3, 3, 3});
  EXPECT_EQ(bars_by_tooltip(checked(histogram(one_bin, &layout), layout)).size(), 1u);

  Histogram zero_counts;
  zero_counts.title = "Empty bins";
  // Valid bins that hold nothing are not "no data": the axes are still drawn, with a count axis up
  // to 1.
  zero_counts.bins = {{0, 1, 2}, {0, 0}};
  texts = texts_of(histogram(zero_counts, &layout), layout);
  EXPECT_TRUE(has(texts, "1")) << "count axis 0..1";

  RankedBars ranked;
  ranked.title = "Ranked";
  // The NaN item is dropped, while zeros keep their bars. Different labels keep the two tooltips
  // apart in the map.
  ranked.items = {{"zone 1", nan, ""}, {"zone 2", 0, ""}, {"zone 3", 0, ""}};
  EXPECT_EQ(bars_by_tooltip(checked(ranked_bars(ranked, &layout), layout)).size(), 2u);
}

TEST(RankedBars, LargestFirstWithValuesAtTheEnds) {
  RankedBars r;
  r.title = "Ten zones with the most productions";
  // Out of order on purpose, and with one colour of its own to be looked for in the markup.
  r.items = {{"zone 7", 150, ""}, {"zone 12", 900, "#004488"}, {"zone 3", 400, ""}};
  Layout layout;
  Element root = checked(ranked_bars(r, &layout), layout);
  std::vector<std::pair<double, std::string>> rows;
  for (const Element* bar : root.all("rect"))
    if (bar->attr("class") == "chart-bar") rows.push_back({number(bar, "y"), bar->title()});
  // Pairs sort by y first, so the rows come out from top to bottom whatever their order in the
  // markup.
  std::sort(rows.begin(), rows.end());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].second, "zone 12: 900");
  EXPECT_EQ(rows[1].second, "zone 3: 400");
  EXPECT_EQ(rows[2].second, "zone 7: 150");
  std::set<std::string> texts;
  for (const Element* t : root.all("text")) texts.insert(t->text);
  EXPECT_TRUE(texts.count("900") && texts.count("150"));
  EXPECT_NE(ranked_bars(r).find("fill=\"#004488\""), std::string::npos);
}

}  // namespace
}  // namespace mirab65::chart
