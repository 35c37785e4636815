#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "contest/ContestDefinition.h"
#include "support/TempDir.h"
#include "util/OrvException.h"
#include "util/OrvText.h"

namespace {

const char* const kGood =
    "; a small contest\n"
    "[Contest]\n"
    "Name=テストコンテスト\n"
    "Cabrillo=TEST\n"
    "Time=UTC\n"
    "Bands=7,50\n"
    "[Modes]\n"
    "CW=CW,a1\n"
    "SSB=SSB,A3J\n"
    "[Exchange]\n"
    "Sent=Prefecture,Power\n"
    "Received=Prefecture,Power\n"
    "Areas=02-05,101\n"
    "PowerLetters=lh\n"
    "[Score]\n"
    "BandPoints=50:3\n"
    "Multiplier=Prefecture\n"
    "MultiplierPerBand=No\n"
    "Dupe=Band\n"
    "[ELog]\n"
    "Oath=誓います\n";

TEST(ContestDefinition, ReadsEverySettingOfACp932File) {
    const auto def = ReadContestDefinition(OrvUtf8ToCp932(kGood), "TEST.kcd");
    EXPECT_EQ(def.id, "TEST");
    EXPECT_EQ(def.name, "テストコンテスト");
    EXPECT_EQ(def.cabrilloName, "TEST");
    EXPECT_TRUE(def.utc);
    EXPECT_EQ(def.bands, (std::vector<std::string>{"7", "50"}));
    ASSERT_EQ(def.modeGroups.size(), 2u);
    EXPECT_EQ(def.ModeGroupOf("a1")->name, "CW");
    EXPECT_EQ(def.ModeGroupOf(" A3J ")->name, "SSB");
    EXPECT_EQ(def.ModeGroupOf("FM"), nullptr);
    EXPECT_EQ(def.received,
              (std::vector<EExchangeItem>{EExchangeItem::Prefecture, EExchangeItem::Power}));
    EXPECT_EQ(def.areas, (std::vector<int>{2, 3, 4, 5, 101}));
    EXPECT_EQ(def.powerLetters, "LH");
    EXPECT_EQ(def.PointsOn("50"), 3);
    EXPECT_EQ(def.PointsOn("7"), 1);
    EXPECT_EQ(def.multiplierKind, EMultiplierKind::Exchange);
    EXPECT_EQ(def.multiplierItem, EExchangeItem::Prefecture);
    EXPECT_FALSE(def.multiplierPerBand);
    EXPECT_EQ(def.dupeRule, EDupeRule::Band);
    EXPECT_EQ(def.oath, "誓います");
    EXPECT_EQ(def.BandOf("7.025"), "7");
    EXPECT_EQ(def.BandOf("14.025"), std::nullopt);
}

struct CBrokenCase {
    const char* name;
    const char* replace;  // a line of kGood
    const char* with;
    const char* message;
};

class BrokenDefinition : public testing::TestWithParam<CBrokenCase> {};

TEST_P(BrokenDefinition, IsRefusedWithItsLineAndWhatIsWrong) {
    std::string text = kGood;
    const auto at = text.find(GetParam().replace);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(GetParam().replace).size(), GetParam().with);
    try {
        ReadContestDefinition(OrvUtf8ToCp932(text), "BROKEN.kcd");
        FAIL() << "no message";
    } catch (const COrvException& e) {
        EXPECT_EQ(e.ErrorMessage(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenDefinition,
    testing::Values(
        CBrokenCase{
            "UnknownBand", "Bands=7,50", "Bands=7,51",
            "コンテスト定義 BROKEN.kcd の 6 行目: バンド \"51\" はありません（1.9, 3.5, 7 ... "
            "10G）"},
        CBrokenCase{"UnknownItem", "Received=Prefecture,Power", "Received=Prefecture,Watts",
                    "コンテスト定義 BROKEN.kcd の 12 行目: ナンバーの要素 \"Watts\" は Prefecture, "
                    "CityCode, Area, Power, Serial, Age のどれでもありません"},
        CBrokenCase{"LineWithoutEquals", "Dupe=Band", "Dupe Band",
                    "コンテスト定義 BROKEN.kcd の 19 行目: \"キー=値\" の形ではありません"},
        CBrokenCase{"UnknownDupeRule", "Dupe=Band", "Dupe=Day",
                    "コンテスト定義 BROKEN.kcd の 19 行目: Dupe は BandMode, Band, Contest "
                    "のどれかです"},
        CBrokenCase{"ModeInTwoGroups", "SSB=SSB,A3J", "SSB=SSB,A1",
                    "コンテスト定義 BROKEN.kcd の 9 行目: モード A1 が CW と SSB の両方にあります"},
        CBrokenCase{"ReversedRange", "Areas=02-05,101", "Areas=05-02",
                    "コンテスト定義 BROKEN.kcd の 13 行目: 範囲 05-02 が逆さまです"},
        CBrokenCase{"UnknownSection", "[ELog]", "[Prizes]",
                    "コンテスト定義 BROKEN.kcd の 20 行目: セクション [Prizes] はコンテスト定義に"
                    "ありません"},
        CBrokenCase{"KeyTwice", "Cabrillo=TEST", "Name=二つ目",
                    "コンテスト定義 BROKEN.kcd の 4 行目: キー Name が二度書かれています"},
        CBrokenCase{"NoName", "Name=テストコンテスト", "",
                    "コンテスト定義 BROKEN.kcd: [Contest] に Name がありません"},
        CBrokenCase{"PrefecturesWithoutAreas", "Areas=02-05,101", "",
                    "コンテスト定義 BROKEN.kcd: 都府県支庁ナンバーを使うのに [Exchange] に Areas "
                    "がありません"},
        CBrokenCase{
            "MultiplierNotReceived", "Multiplier=Prefecture", "Multiplier=Age",
            "コンテスト定義 BROKEN.kcd: Multiplier の要素が受信ナンバー (Received) にありません"},
        CBrokenCase{"BandPointsOffTheBands", "BandPoints=50:3", "BandPoints=144:3",
                    "コンテスト定義 BROKEN.kcd: BandPoints のバンド 144 が Bands にありません"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ContestDefinition, EveryShippedDefinitionReadsAndNamesItsContest) {
    const std::vector<std::string> expected{"ALL JA1コンテスト",         "ALL JAコンテスト",
                                            "全市全郡コンテスト",        "フィールドデーコンテスト",
                                            "6m AND DOWNコンテスト",     "ALL ASIAN DX CONTEST",
                                            "シリアルナンバーコンテスト"};
    std::vector<std::string> names;
    for (const auto& shipped : ShippedContests())
        names.push_back(ReadContestDefinition(OrvUtf8ToCp932(shipped.text), shipped.fileName).name);
    EXPECT_EQ(names, expected);
}

TEST(ContestDefinition, TheFolderGetsTheShippedFilesButKeepsAnEditedOneAndReportsABrokenOne) {
    CTempDir dir;
    dir.WriteBytes("ALLJA.kcd", OrvUtf8ToCp932(std::string(kGood)));
    dir.WriteBytes("ZBROKEN.kcd", "[Contest]\nName=x\n");
    WriteShippedContests(dir.Path());
    EXPECT_EQ(dir.ReadBytes("ALLJA.kcd"), OrvUtf8ToCp932(std::string(kGood)));
    std::vector<std::string> errors;
    const auto defs = LoadContestDefinitions(dir.Path(), errors);
    ASSERT_EQ(defs.size(), ShippedContests().size());
    const auto allja =
        std::find_if(defs.begin(), defs.end(), [](const auto& def) { return def.id == "ALLJA"; });
    ASSERT_NE(allja, defs.end());
    EXPECT_EQ(allja->name, "テストコンテスト");
    EXPECT_EQ(
        errors,
        (std::vector<std::string>{"コンテスト定義 ZBROKEN.kcd: [Contest] に Bands がありません"}));
}

}  // namespace
