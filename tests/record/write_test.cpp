// Writing fixed-column records: integer and real fields and whole write operations.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "record/write.h"

namespace mirab65 {
namespace {

// ---------------------------------------------------------------------------------------------
// Writing fields

TEST(IntegerOutput, RightAlignedWithSignAndAsterisksWhenTooWide) {
  struct Case {
    long long value;
    int width;
    std::string text;
  };
  const Case cases[] = {
      {42, 5, "   42"},      {0, 3, "  0"},        {-12, 4, " -12"},       {123456, 5, "*****"},
      {12345, 5, "12345"},   {-1234, 5, "-1234"},  {-12345, 5, "*****"},   {-1, 1, "*"},
      {7, 1, "7"},           {INT32_MIN, 11, "-2147483648"},              {10000000000LL, 12, " 10000000000"},
      {-42, 40, std::string(37, ' ') + "-42"}, {12345, 33, std::string(28, ' ') + "12345"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_int(c.value, c.width), c.text) << c.value << " I" << c.width;
}

TEST(RealOutput, RoundedToDecimalsWithTheLeadingZeroOnlyWhenThereIsRoom) {
  struct Case {
    double value;
    int width, decimals;
    std::string text;
  };
  const Case cases[] = {
      {0.5, 6, 3, " 0.500"},
      {0.5, 5, 3, "0.500"},
      {0.5, 4, 3, ".500"},
      {0.5, 3, 3, "***"},
      {-0.5, 6, 3, "-0.500"},
      {-0.5, 5, 3, "-.500"},
      {-0.5, 4, 3, "****"},
      {12.345f, 7, 2, "  12.35"},  // the float lies above 12.345
      {-12.345f, 6, 2, "-12.35"},
      {12.0, 5, 0, "  12."},
      {0.4, 3, 0, " 0."},
      {-0.4, 4, 0, " -0."},
      {123.456, 5, 2, "*****"},
      {99.996, 5, 2, "*****"},  // rounds up to 100.00
      {99.994, 5, 2, "99.99"},
      {1e20, 10, 2, "**********"},
      {0.0, 6, 2, "  0.00"},
      {1234.5, 8, 1, "  1234.5"},
      // Exact binary ties go to the even neighbour; values just off a tie round to nearest.
      {0.25, 4, 1, " 0.2"},
      {0.75, 4, 1, " 0.8"},
      {0.125, 5, 2, " 0.12"},
      {0.375, 5, 2, " 0.38"},
      {2.5, 3, 0, " 2."},
      {3.5, 3, 0, " 4."},
      {-2.5, 4, 0, " -2."},
      {0.35, 4, 1, " 0.3"},   // the double lies below 0.35
      {0.35f, 4, 1, " 0.3"},  // so does the float
      {0.15f, 4, 1, " 0.2"},  // the float lies above 0.15
      {2.675, 5, 2, " 2.67"},
      // A negative value keeps its sign when it rounds to zero.
      {-0.00004, 7, 4, "-0.0000"},
      {-0.00004, 6, 4, "-.0000"},
      {0.00004, 7, 4, " 0.0000"},
      // Fields wider than the usual ones.
      {-0.5, 40, 3, std::string(34, ' ') + "-0.500"},
      {1234.5, 33, 1, std::string(27, ' ') + "1234.5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_real(c.value, c.width, c.decimals), c.text) << c.value << " F" << c.width << "." << c.decimals;
}

// ---------------------------------------------------------------------------------------------
// Writing records

TEST(RecordWriter, FieldsSkipsLiteralsAndWhereTheLineEnds) {
  struct Case {
    const char* layout;
    std::vector<Value> values;
    std::vector<std::string> lines;
  };
  using L = std::vector<std::string>;
  const Case cases[] = {
      {"I5", {42}, L{"   42"}},
      {"2I3", {1, -2}, L{"  1 -2"}},
      {"1X,A3", {"ABC"}, L{" ABC"}},
      {"A5", {"ABC"}, L{"  ABC"}},
      {"A2", {"ABC"}, L{"AB"}},
      {"A3", {"ABC"}, L{"ABC"}},
      {"F6.3,F4.3", {0.5, 0.5f}, L{" 0.500.500"}},
      {"I2,2X,I2", {1, 2}, L{" 1   2"}},
      {"I34,F33.2,I3", {-7, 2.5f, 9}, L{std::string(32, ' ') + "-7" + std::string(29, ' ') + "2.50  9"}},
      // A skip that nothing follows does not lengthen the line.
      {"I3,5X", {1}, L{"  1"}},
      {"I3,2X,/,I3,4X", {1, 2}, L{"  1", "  2"}},
      {"I3,5X,'END'", {1}, L{"  1     END"}},
      // Literals after the last value are written; the line ends before the first field
      // without a value.
      {"I3,' ZONES',I3,' END'", {7}, L{"  7 ZONES"}},
      {"I3,2X,I3", {1}, L{"  1"}},
      {"'A=',I3,2X,'B=',I3", {}, L{"A="}},
      {"I3", {}, L{""}},
      {"'A=',I3,/,'B=',I3", {1}, L{"A=  1", "B="}},
      {"' SEPARATOR CARD EXPECTED'", {}, L{" SEPARATOR CARD EXPECTED"}},
      {"'IT''S ',A3", {"OK"}, L{"IT'S  OK"}},
      // Slashes make lines; a slash alone gives two empty lines.
      {"/", {}, L{"", ""}},
      {"//", {}, L{"", "", ""}},
      {"'X',/", {}, L{"X", ""}},
      {"/,1X,'HEAD',/,/,'---'", {}, L{"", " HEAD", "", "---"}},
      {"I2,/,I2,/,I2", {1, 2, 3}, L{" 1", " 2", " 3"}},
      // Groups and repeat counts.
      {"2(I2,'|')", {1, 2}, L{" 1| 2|"}},
      {"2(I2,'|')", {1}, L{" 1|"}},
      {"2(I1,2(A1))", {1, "A", "B", 2, "C", "D"}, L{"1AB2CD"}},
      {"3F5.1", {1.25f, -0.05f, 100.0f}, L{"  1.2 -0.1100.0"}},
      {"' |   ',A2,'   |   ',A3,'   |  ',I4,'   |'", {"XY", "35A", 1234},
       L{" |   XY   |   35A   |  1234   |"}},
  };
  for (const auto& c : cases) EXPECT_EQ(format_record(Layout(c.layout), c.values), c.lines) << c.layout;
}

// A write operation item by item, as the layout notation defines it: fields one after another,
// literals as they are, a skip's blanks only where something follows them on its line, and the
// line ending before the first field without a value.
std::vector<std::string> written_item_by_item(const Layout& layout, const std::vector<Value>& values) {
  std::vector<std::string> lines(1);
  size_t pending = 0, next = 0;
  for (const auto& it : layout.items()) {
    if (Layout::is_value(it.kind)) {
      if (next == values.size()) break;
      const Value& v = values[next++];
      std::string field = it.kind == Layout::Kind::Int    ? format_int(v.int_value(), it.width)
                          : it.kind == Layout::Kind::Real ? format_real(v.real_value(), it.width, it.decimals)
                                                          : std::string(v.text().substr(0, static_cast<size_t>(it.width)));
      if (field.size() < static_cast<size_t>(it.width)) field.insert(0, static_cast<size_t>(it.width) - field.size(), ' ');
      lines.back() += std::string(pending, ' ') + field;
      pending = 0;
    } else if (it.kind == Layout::Kind::Skip) {
      pending += static_cast<size_t>(it.width);
    } else if (it.kind == Layout::Kind::Literal) {
      lines.back() += std::string(pending, ' ') + it.literal;
      pending = 0;
    } else {
      lines.emplace_back();
      pending = 0;
    }
  }
  return lines;
}

// Layouts put together at random from every kind of item, written with any number of values up
// to their fields, give the lines the item-by-item definition gives.
TEST(RecordWriter, RandomLayoutsWriteAsTheirItemsDefine) {
  std::mt19937 rng(17);
  const char* pieces[] = {"I1", "I3", "I6", "I10", "I21", "F4.1", "F6.2", "F8.0", "F12.5", "F34.3", "A1", "A4",
                          "A12", "2X", "1X", "'AB'", "' = '", "/", "3I2", "2(F5.2,1X)"};
  for (int n = 0; n < 3000; ++n) {
    std::string notation;
    const int items = 1 + static_cast<int>(rng() % 8);
    for (int k = 0; k < items; ++k) notation += std::string(k ? "," : "") + pieces[rng() % std::size(pieces)];
    const Layout layout(notation);
    std::vector<Value> values;
    for (const auto& it : layout.items()) {
      if (it.kind == Layout::Kind::Int) values.emplace_back(static_cast<long long>(rng() % 2000001) - 1000000);
      if (it.kind == Layout::Kind::Real) values.emplace_back(static_cast<float>(static_cast<int>(rng() % 2000001) - 1000000) / 997.0f);
      if (it.kind == Layout::Kind::Text) values.emplace_back(std::string_view("TEXT OF A FIELD").substr(0, rng() % 16));
    }
    values.resize(rng() % (values.size() + 1), Value(0));
    ASSERT_EQ(format_record(layout, values), written_item_by_item(layout, values)) << notation << " with " << values.size();
  }
}

TEST(RecordWriter, AValueOfTheWrongKindOrOneTooManyIsAProgrammingError) {
  EXPECT_THROW(format_record(Layout("I3"), {1.5f}), std::logic_error);
  EXPECT_THROW(format_record(Layout("F5.1"), {1}), std::logic_error);
  EXPECT_THROW(format_record(Layout("A3"), {1}), std::logic_error);
  EXPECT_THROW(format_record(Layout("I3"), {1, 2}), std::logic_error);
  EXPECT_THROW(format_record(Layout("'TEXT'"), {1}), std::logic_error);
}

}  // namespace
}  // namespace mirab65
