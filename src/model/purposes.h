// The trip purposes 1-12 as the files and pages beside the legacy ones name them: their codes
// and their words. (The legacy report writes its own headings, which stay as they are.)
#pragma once

#include <array>
#include <string_view>

namespace mirab65 {

// The codes of purposes 1-12 (element 0 unused); the CSV tables name their columns and values
// after them in lower case ("4tire_productions").
inline constexpr std::array<std::string_view, 13> kPurposeCodes = {
    "", "HBW", "HBSH", "HBSR", "HBSCH", "HBUNV", "HBO", "NHBW", "NHBO", "AIRP", "4TIRE", "SU", "COMB"};

// What each purpose is, in words (element 0 unused).
inline constexpr std::array<std::string_view, 13> kPurposeWords = {"",
                                                                   "home-based work",
                                                                   "home-based shopping",
                                                                   "home-based social-recreational",
                                                                   "home-based school (non-public)",
                                                                   "home-based college/university",
                                                                   "home-based other",
                                                                   "non-home-based work",
                                                                   "non-home-based other",
                                                                   "airport",
                                                                   "four-tire trucks",
                                                                   "single-unit trucks",
                                                                   "combination trucks"};

}  // namespace mirab65
