// The checked table: every subscript tested against its declared bounds, and each cell of a
// table with any lower bounds its own.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/table.h"
#include "../support/diagnostic.h"

namespace mirab65 {
namespace {

using testing::diagnostic_of;

// The value i * 100 + j * 10 + k differs for all 48 cells, from -95 at (-1, 0, 5) to 237 at (2, 3,
// 7). The writes are finished before the first read, so two subscript triples sharing a cell would
// show up as a wrong value in one of them.
TEST(Table, EveryCellIsDistinctWhateverTheLowerBounds) {
  Table<int, 3> t("T", {{{-1, 2}, {0, 3}, {5, 7}}}, -99);
  for (int i = -1; i <= 2; ++i)
    for (int j = 0; j <= 3; ++j)
      for (int k = 5; k <= 7; ++k) EXPECT_EQ(t(i, j, k), -99);
  for (int i = -1; i <= 2; ++i)
    for (int j = 0; j <= 3; ++j)
      for (int k = 5; k <= 7; ++k) t(i, j, k) = i * 100 + j * 10 + k;
  // Reading through a const reference takes the const access path, and slab() is read through it
  // too.
  const auto& c = t;
  for (int i = -1; i <= 2; ++i)
    for (int j = 0; j <= 3; ++j)
      for (int k = 5; k <= 7; ++k) EXPECT_EQ(c(i, j, k), i * 100 + j * 10 + k);
  // A slab: the cells of one first subscript, the last subscript running fastest.
  ASSERT_EQ(t.slab_size(), 12u);
  // j has 4 values and k has 3, which gives the 12 cells. Within a slab the offset is 3 * j + (k -
  // 5), so (j, k) = (2, 6) is cell 7.
  for (int i = -1; i <= 2; ++i)
    for (int j = 0; j <= 3; ++j)
      for (int k = 5; k <= 7; ++k) EXPECT_EQ(c.slab(i)[3 * j + (k - 5)], i * 100 + j * 10 + k);
  t.fill(4);
  EXPECT_EQ(t(-1, 0, 5), 4);
  EXPECT_EQ(t(2, 3, 7), 4);
}

TEST(Table, SubscriptOutsideItsBoundsNamesTableSubscriptValueAndBound) {
  // A table with one subscript is reported as "the subscript", without a number; with two or three
  // subscripts the message counts them from 1.
  Table<double, 1> ptot("PTOT", {{{1, 12}}});
  Table<float, 2> hhw("HHW", {{{1, 12}, {0, 1}}});
  Table<int, 3> rate("ARATE", {{{1, 12}, {1, 3}, {0, 5}}});
  struct Case {
    std::function<void()> access;
    const char* message;
  };
  // The accesses are kept as functions and run in the loop below, one diagnostic at a time. They
  // capture the tables by reference, so the tables must be declared before this list.
  const Case cases[] = {
      {[&] { ptot(0); }, "subscript out of range: the subscript of table PTOT is 0, below its lower bound 1"},
      {[&] { ptot(13); }, "subscript out of range: the subscript of table PTOT is 13, above its upper bound 12"},
      {[&] { hhw(0, 0); }, "subscript out of range: subscript 1 of table HHW is 0, below its lower bound 1"},
      {[&] { hhw(13, 1); }, "subscript out of range: subscript 1 of table HHW is 13, above its upper bound 12"},
      {[&] { hhw(1, -1); }, "subscript out of range: subscript 2 of table HHW is -1, below its lower bound 0"},
      {[&] { hhw(12, 2); }, "subscript out of range: subscript 2 of table HHW is 2, above its upper bound 1"},
      {[&] { rate(0, 1, 0); }, "subscript out of range: subscript 1 of table ARATE is 0, below its lower bound 1"},
      {[&] { rate(1, 4, 0); }, "subscript out of range: subscript 2 of table ARATE is 4, above its upper bound 3"},
      {[&] { rate(1, 1, 6); }, "subscript out of range: subscript 3 of table ARATE is 6, above its upper bound 5"},
      {[&] { rate(1, 1, -1); }, "subscript out of range: subscript 3 of table ARATE is -1, below its lower bound 0"},
      {[&] {
         const auto& c = hhw;
         c(1, 5);
       },
       "subscript out of range: subscript 2 of table HHW is 5, above its upper bound 1"},
      {[&] { ptot(5001L); }, "subscript out of range: the subscript of table PTOT is 5001, above its upper bound 12"},
      {[&] { rate.slab(13); }, "subscript out of range: subscript 1 of table ARATE is 13, above its upper bound 12"},
      {[&] { hhw.slab(0); }, "subscript out of range: subscript 1 of table HHW is 0, below its lower bound 1"},
  };
  // An access that raises nothing gives an empty string here, as the next test expects, and so
  // fails the comparison.
  for (const auto& c : cases) EXPECT_EQ(diagnostic_of(c.access), c.message);
}

TEST(Table, SubscriptsOnTheBoundsAreAccepted) {
  Table<int, 2> zap("ZAP", {{{1, 5000}, {1, 8}}});
  // The four corners get four different values, so the reads afterwards also show that no corner
  // falls on another one's cell.
  EXPECT_EQ(diagnostic_of([&] {
              zap(1, 1) = 1;
              zap(5000, 8) = 2;
              zap(1, 8) = 3;
              zap(5000, 1) = 4;
            }),
            "");
  EXPECT_EQ(zap(1, 1), 1);
  EXPECT_EQ(zap(5000, 8), 2);
  EXPECT_EQ(zap(1, 8), 3);
  EXPECT_EQ(zap(5000, 1), 4);
}

// Large tables take memory that is never cleared by the program: it must come zeroed however many
// tables came and went before, and a table with another initial value must hold that value.
TEST(Table, LargeTablesStartAtTheirInitialValueAfterOthersCameAndWent) {
  // The tables leave scope at the end of a round filled with other values. If the next round gets
  // the same memory back, leftovers would show in the checks.
  for (int round = 0; round < 3; ++round) {
    Table<double, 2> px("PX", {{{1, 5000}, {1, 12}}});
    Table<int, 3> alloc("SCHALLOC", {{{1, 3}, {1, 500}, {1, 500}}});
    Table<float, 1> small("S", {{{1, 10}}});
    // An initial value of 7 cannot come from zeroed memory; it has to be written to all 40000
    // cells.
    Table<int, 1> filled("F", {{{1, 40000}}}, 7);
    // ASSERT stops at the first wrong cell instead of reporting up to 60000 of them.
    for (size_t n = 0; n < px.size(); ++n) ASSERT_EQ(px.data()[n], 0.0) << "round " << round << " cell " << n;
    for (size_t n = 0; n < alloc.size(); ++n) ASSERT_EQ(alloc.data()[n], 0) << "round " << round << " cell " << n;
    for (size_t n = 0; n < small.size(); ++n) ASSERT_EQ(small.data()[n], 0.0f);
    for (size_t n = 0; n < filled.size(); ++n) ASSERT_EQ(filled.data()[n], 7);
    px.fill(-1.5);
    alloc.fill(9);
    small.fill(2.0f);
    filled.fill(-3);
  }
}

}  // namespace
}  // namespace mirab65
