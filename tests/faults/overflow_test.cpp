// Values that no field or whole number can hold: the writer shows them as asterisks, a
// conversion to a whole number ends the run with a diagnostic that shows the value, and no
// arithmetic on them is left to wrap or to undefined behaviour.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "control/control.h"
#include "run/driver.h"
#include "reports/reports.h"
#include "model/state.h"
#include "../support/temp_dir.h"

namespace mirab65 {
namespace {

using testing::TempDir;

TEST(Overflow, RealFieldShowsAsterisksForInfinityAndNotANumber) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(format_real(inf, 8, 2), "********");
  EXPECT_EQ(format_real(-inf, 6, 1), "******");
  EXPECT_EQ(format_real(nan, 6, 1), "******");
  EXPECT_EQ(format_real(-nan, 9, 2), "*********");
  EXPECT_EQ(format_record(Layout("I6,12F6.1,I6"), {1, static_cast<float>(nan), 2.5f})[0], "     1******   2.5");
}

TEST(Overflow, WholeNumberBeyondThirtyTwoBitsIsADiagnosticShowingTheValue) {
  struct Case {
    double value;
    const char* shown;
  };
  const Case cases[] = {{2147483648.0, "(2.14748365e+09)"},
                        {-2147483649.0, "(-2.14748365e+09)"},
                        {2.05697527e36, "(2.05697527e+36)"},
                        {std::numeric_limits<double>::infinity(), "(inf)"}};
  for (const Case& c : cases) {
    try {
      whole(c.value, "a balanced trip end");
      ADD_FAILURE() << c.value << " was made whole";
    } catch (const Diagnostic& d) {
      EXPECT_EQ(std::string(d.what()), std::string("a balanced trip end ") + c.shown + " exceeds the range of a 32-bit integer");
    }
  }
  EXPECT_EQ(whole(2147483647.9, "x"), 2147483647);
  EXPECT_EQ(whole(-2147483648.9, "x"), -2147483647 - 1);
}

// The auto deck of one internal zone and no station, from the AUTO.TEM given.
struct Deck {
  TempDir dir;
  std::ostringstream console;
  State s{dir.path(), console};
  explicit Deck(const std::string& autotem) {
    dir.put("PROFILE.MAS", "");
    s.alt.AREA = "XY";
    s.alt.YRALT = "35A";
    s.alt.ZONESI = s.alt.ZONESA = 1;
    INOUT65(s);
    dir.put("AUTO.TEM", autotem);
    dir.put("ZDATA4B.35A", "");
  }
};

TEST(Overflow, AutoDeckRemainderBeyondAWholeNumberIsADiagnostic) {
  // Two shares just below 2^31 leave a two-or-more-auto remainder of 100 - 2.1e9 - 2.1e9.
  Deck d("      1 2.1E+09 2.1E+09   50.00   10.00   20.00   70.00\n");
  try {
    A1DECK65(d.s);
    ADD_FAILURE() << "the deck was written";
  } catch (const Diagnostic& e) {
    EXPECT_EQ(std::string(e.what()), "AUTO.TEM:1: an auto share (-4.1999999e+09) exceeds the range of a 32-bit integer");
  }
}

TEST(Overflow, AutoDeckShareBeyondAWholeNumberIsADiagnostic) {
  Deck d("      1 9.9E+37   10.00   50.00   50.00   10.00   20.00\n");
  EXPECT_THROW(A1DECK65(d.s), Diagnostic);
}

}  // namespace
}  // namespace mirab65
