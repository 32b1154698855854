// The layout notation: items, repeat counts, groups, literals and slashes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "record/layout.h"

namespace mirab65 {
namespace {

// The layout as a compact list of its expanded items, e.g. "1X A8 'lit' / I3".
std::string describe(const Layout& layout) {
  // Items appear one by one after expansion, so a repeat count is visible only as repeated items.
  // A skip prints its width as one item: 3X stays "3X", while 2(3X) gives "3X 3X". Literals print
  // with their quotes undoubled.
  std::string out;
  for (const auto& it : layout.items()) {
    if (!out.empty()) out += ' ';
    switch (it.kind) {
      case Layout::Kind::Int: out += "I" + std::to_string(it.width); break;
      case Layout::Kind::Real: out += "F" + std::to_string(it.width) + "." + std::to_string(it.decimals); break;
      case Layout::Kind::Text: out += "A" + std::to_string(it.width); break;
      case Layout::Kind::Skip: out += std::to_string(it.width) + "X"; break;
      case Layout::Kind::Literal: out += "'" + it.literal + "'"; break;
      case Layout::Kind::Slash: out += "/"; break;
    }
  }
  return out;
}

TEST(LayoutNotation, ExpandsRepeatCountsGroupsLiteralsAndSlashes) {
  struct Case {
    const char* notation;
    const char* items;
  };
  // Nested counts multiply: in 2(I1,2(A1,1X)) each outer pass gives five items, ten in all. Commas
  // may be left out around a slash, letters may be lower case, and blanks outside a literal do not
  // matter. Inside quotes, commas, brackets and slashes are plain text.
  const Case cases[] = {
      {"I6", "I6"},
      {"F4.1", "F4.1"},
      {"A25", "A25"},
      {"1X,A8", "1X A8"},
      {"3X", "3X"},
      {"X", "1X"},
      {"1X,I3,I4,5I6", "1X I3 I4 I6 I6 I6 I6 I6"},
      {"3F6.2", "F6.2 F6.2 F6.2"},
      {"2A4", "A4 A4"},
      {"2(I6,3I3)", "I6 I3 I3 I3 I6 I3 I3 I3"},
      {"2(I1,2(A1,1X))", "I1 A1 1X A1 1X I1 A1 1X A1 1X"},
      {"2(3X)", "3X 3X"},
      {"' |   ',A2,'   |'", "' |   ' A2 '   |'"},
      {"'IT''S'", "'IT'S'"},
      {"''''", "'''"},
      {"'A, B (C) / D'", "'A, B (C) / D'"},
      {"/", "/"},
      {"/,1X,'TITLE',/,/", "/ 1X 'TITLE' / /"},
      {"I3/I4", "I3 / I4"},
      {"I3//I4", "I3 / / I4"},
      {"'A'/'B'", "'A' / 'B'"},
      {"i4,f6.2,a2,2x", "I4 F6.2 A2 2X"},
      {" I4 , F6.2 ", "I4 F6.2"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(Layout(c.notation)), c.items) << c.notation;
}

TEST(LayoutNotation, CountsTheValueFieldsAfterExpansion) {
  // Each pass of the group holds 1 + 12 fields, so two passes give 26. Skips, literals and slashes
  // hold no value and are not counted.
  EXPECT_EQ(Layout("2(I6,12I3)").value_count(), 26);
  EXPECT_EQ(Layout("1X,'A',/,A3,F4.1").value_count(), 2);
  EXPECT_EQ(Layout("/").value_count(), 0);
}

TEST(LayoutNotation, MalformedNotationIsAProgrammingError) {
  // Blanks do not separate items, so "I4 I5" fails for want of a comma. A count needs an item
  // after it, and a real field needs its decimals. The empty notation is not among these, as it is
  // a valid layout with no items.
  for (const char* bad : {"I", "F6", "F6.", "Q4", "'open", "2(I4", "I4)", "I4 I5", "2", ",I4"})
    EXPECT_THROW(Layout{bad}, std::logic_error) << bad;
}

}  // namespace
}  // namespace mirab65
