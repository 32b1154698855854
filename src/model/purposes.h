// The trip purposes, defined once: how many there are, their codes and words as the files and
// pages beside the legacy ones name them, and the groups the maps and charts gather them in.
// Every table and loop over purposes is sized from kPurposes. (The legacy report writes its own
// headings, which stay as they are.)
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace mirab65 {

// Purposes 1-12: HBW, five other home-based purposes, NHBW, NHBO, airport and three truck
// classes. Tables subscript them 1..kPurposes; arrays indexed by purpose hold element 0 unused.
inline constexpr int kPurposes = 12;
inline constexpr size_t kPurposeSlots = kPurposes + 1;  // arrays by purpose, element 0 unused

// The codes of the purposes (element 0 unused); the CSV tables name their columns and values
// after them in lower case ("4tire_productions").
inline constexpr std::array<std::string_view, kPurposeSlots> kPurposeCodes = {
    "", "HBW", "HBSH", "HBSR", "HBSCH", "HBUNV", "HBO", "NHBW", "NHBO", "AIRP", "4TIRE", "SU", "COMB"};

// What each purpose is, in words (element 0 unused).
inline constexpr std::array<std::string_view, kPurposeSlots> kPurposeWords = {"",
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

// The purpose groups. The airport purpose goes with the non-home-based ones, as the statistics
// page counts every purpose after the six home-based ones apart from them.
enum class PurposeGroup { HomeBasedWork, OtherHomeBased, NonHomeBased, Trucks };
inline constexpr int kPurposeGroups = 4;

// The group of each purpose (element 0 unused).
inline constexpr std::array<PurposeGroup, kPurposeSlots> kPurposeGroupOf = {
    PurposeGroup::HomeBasedWork,  PurposeGroup::HomeBasedWork,  PurposeGroup::OtherHomeBased,
    PurposeGroup::OtherHomeBased, PurposeGroup::OtherHomeBased, PurposeGroup::OtherHomeBased,
    PurposeGroup::OtherHomeBased, PurposeGroup::NonHomeBased,   PurposeGroup::NonHomeBased,
    PurposeGroup::NonHomeBased,   PurposeGroup::Trucks,         PurposeGroup::Trucks,
    PurposeGroup::Trucks};

// Each group's code and words, in the order of PurposeGroup.
inline constexpr std::array<std::string_view, kPurposeGroups> kPurposeGroupCodes = {"HBW", "OHB", "NHB", "TRUCK"};
inline constexpr std::array<std::string_view, kPurposeGroups> kPurposeGroupWords = {
    "home-based work", "other home-based", "non-home-based", "trucks"};

inline constexpr PurposeGroup purpose_group(int purpose) { return kPurposeGroupOf[static_cast<size_t>(purpose)]; }

}  // namespace mirab65
