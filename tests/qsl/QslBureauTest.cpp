#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "qsl/QslBureau.h"

namespace {

// Calls in the order the bureau asks for them: area 1 to 9, then 0; within an area JA, JD, JE
// ... JS, 7J ... 7N, 8J ... 8N; within a prefix by the suffix; then the foreign stations, one
// prefix after another.
const std::vector<std::string> kBureauOrder = {
    "JA1AA",  "JA1ABC", "JA1ZZZ", "JD1BBB", "JE1CCC", "JH1AAA", "JS1XYZ", "7K1AAA", "7N4AAA",
    "JA2AAA", "JR2BBB", "7L2CCC", "JA3AAA", "JA4AAA", "JA5AAA", "JA6AAA", "JA7AAA", "JA8AAA",
    "8J8AAA", "JA9AAA", "JA0AAA", "JG0BBB", "7M0CCC", "8N0ABC", "3D2AG",  "9V1XX",  "BV2AA",
    "DL1ABC", "DL2ZZ",  "HL1AAA", "JT1AA",  "K1ABC",  "VK2AAA", "W1AW",
};

TEST(QslBureauOrder, sortsATableOfCallsAsTheBureauAsks) {
    // 7N4AAA is area 4: it stands after JA4AAA, not beside 7K1AAA.
    std::vector<std::string> expected = kBureauOrder;
    expected.erase(std::find(expected.begin(), expected.end(), "7N4AAA"));
    expected.insert(std::find(expected.begin(), expected.end(), "JA5AAA"), "7N4AAA");
    std::vector<std::string> calls = expected;
    std::reverse(calls.begin(), calls.end());
    std::rotate(calls.begin(), calls.begin() + 7, calls.end());
    const CQslBureauOrder order;
    std::stable_sort(calls.begin(), calls.end(), [&](const std::string& a, const std::string& b) {
        return order.Before(a, b);
    });
    EXPECT_EQ(calls, expected);
}

struct PlaceCase {
    const char* call;
    bool domestic;
    int area;
    int prefix;
    const char* group;
};

class QslBureauPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(QslBureauPlace, findsTheAreaAndPrefixOfACall) {
    const PlaceCase& c = GetParam();
    const CQslBureauOrder::Place place = CQslBureauOrder().PlaceOf(c.call);
    EXPECT_EQ(place.domestic, c.domestic) << c.call;
    EXPECT_EQ(place.area, c.area) << c.call;
    EXPECT_EQ(place.prefix, c.prefix) << c.call;
    EXPECT_EQ(place.group, c.group) << c.call;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, QslBureauPlace,
    ::testing::Values(PlaceCase{"JA1ABC", true, 0, 0, ""}, PlaceCase{"ja1abc", true, 0, 0, ""},
                      PlaceCase{"JA0ABC", true, 9, 0, ""}, PlaceCase{"7K3XYZ", true, 2, 18, ""},
                      PlaceCase{"8N1AAA/1", true, 0, 26, ""},
                      // JT is Mongolia, not Japan; JA without a digit is no call sign of Japan.
                      PlaceCase{"JT1AA", false, 0, 0, "JT1"},
                      PlaceCase{"JAXYZ", false, 0, 0, "JAXYZ"},
                      PlaceCase{"3D2AG", false, 0, 0, "3D2"},
                      PlaceCase{"W1AW", false, 0, 0, "W1"}));

TEST(QslBureauOrder, theOperatorsRuleReplacesTheBureausOwn) {
    // Should the bureau ask for the area 0 first and 7K before JA, the profile says so.
    const CQslBureauOrder order("0123456789", "7K, JA");
    EXPECT_TRUE(order.Before("JA0AAA", "JA1AAA"));
    EXPECT_TRUE(order.Before("7K1AAA", "JA1AAA"));
    // JE is no longer one of Japan's prefixes in this rule: it goes with the foreign stations.
    EXPECT_FALSE(order.IsDomestic("JE1AAA"));
    EXPECT_TRUE(order.Before("JA9AAA", "JE1AAA"));
}

}  // namespace
