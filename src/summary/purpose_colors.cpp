// The colours of the trip purposes on the summary page.
#include "model/purposes.h"
#include "summary/summary.h"

namespace mirab65::summary {

std::string purpose_color(int purpose) {
  // Any two of the twelve stay at least 17 CIELAB units (1976) apart, for normal vision and as
  // simulated for protanopia, deuteranopia and tritanopia; purposes next to each other on an
  // axis differ by at least 23 in lightness as well, so that they stay apart in grey print.
  static const char* const colors[kPurposes] = {
      "#004488",  // HBW   navy
      "#77aadd",  // HBSH  light blue
      "#882255",  // HBSR  wine
      "#ee8866",  // HBSCH salmon
      "#774411",  // HBUNV brown
      "#cc79a7",  // HBO   mauve
      "#99ddff",  // NHBW  pale blue
      "#0077bb",  // NHBO  blue
      "#eedd88",  // AIRP  sand
      "#bb5566",  // 4TIRE rose
      "#f2b701",  // SU    gold
      "#d55e00",  // COMB  vermilion
  };
  if (purpose < 1 || purpose > kPurposes) return "#888888";
  return colors[purpose - 1];
}

}  // namespace mirab65::summary
