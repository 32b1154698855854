// The purposes as model/purposes.h defines them: codes, words and groups agree with each other,
// so that a purpose added or moved in one table and not in another is caught.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "model/purposes.h"

namespace mirab65 {
namespace {

TEST(Purposes, CodesWordsAndGroupsAgree) {
  std::set<std::string_view> codes;
  for (int k = 1; k <= kPurposes; ++k) {
    const std::string_view code = kPurposeCodes[static_cast<size_t>(k)];
    const std::string_view words = kPurposeWords[static_cast<size_t>(k)];
    EXPECT_TRUE(codes.insert(code).second) << code << " twice";
    // A home-based purpose says so in its code and its words, and so does a non-home-based one.
    const bool home_based = code.substr(0, 2) == "HB", non_home_based = code.substr(0, 3) == "NHB";
    EXPECT_EQ(words.substr(0, 11) == "home-based ", home_based) << code;
    EXPECT_EQ(words.substr(0, 15) == "non-home-based ", non_home_based) << code;
    const PurposeGroup group = purpose_group(k);
    if (code == "HBW")
      EXPECT_EQ(group, PurposeGroup::HomeBasedWork);
    else if (home_based)
      EXPECT_EQ(group, PurposeGroup::OtherHomeBased) << code;
    else if (non_home_based || code == "AIRP")
      EXPECT_EQ(group, PurposeGroup::NonHomeBased) << code;
    else
      EXPECT_EQ(group, PurposeGroup::Trucks) << code;
    EXPECT_EQ(group == PurposeGroup::Trucks, words.find("trucks") != std::string_view::npos) << code;
  }
  // Element 0 is no purpose.
  EXPECT_EQ(kPurposeCodes[0], "");
  EXPECT_EQ(kPurposeWords[0], "");
  // Every group holds a purpose, and the groups follow each other in purpose order.
  int last = 0;
  for (int k = 1; k <= kPurposes; ++k) {
    const int g = static_cast<int>(purpose_group(k));
    EXPECT_TRUE(g == last || g == last + 1) << "purpose " << k;
    last = g;
  }
  EXPECT_EQ(last, kPurposeGroups - 1);
}

}  // namespace
}  // namespace mirab65
