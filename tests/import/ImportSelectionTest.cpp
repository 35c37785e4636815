#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "import/ImportSelection.h"

namespace {

struct RecordCase {
    const char* name;
    long from;
    long to;
    std::size_t first;
    std::size_t last;
    const char* refusal;  // nullptr: accepted
};

class ImportRecordChoice : public ::testing::TestWithParam<RecordCase> {};

TEST_P(ImportRecordChoice, NamesTheItemsOfTheRecordsOrRefuses) {
    const RecordCase& c = GetParam();
    const CImportRecordChoice choice = ChooseImportRecords(c.from, c.to, 10);
    if (c.refusal) {
        EXPECT_EQ(choice.refusal, std::optional<std::string>(c.refusal));
    } else {
        EXPECT_EQ(choice.refusal, std::nullopt);
        EXPECT_EQ(choice.items.first, c.first);
        EXPECT_EQ(choice.items.last, c.last);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportRecordChoice,
    ::testing::Values(RecordCase{"ThreeToFive", 3, 5, 2, 5, nullptr},
                      RecordCase{"UpToTheLastItem", 1, 10, 0, 10, nullptr},
                      RecordCase{"FromAboveToNamesNothing", 6, 4, 0, 0, nullptr},
                      RecordCase{"FromZero", 0, 5, 0, 0, "先頭ﾚｺｰﾄﾞ番号が不正です"},
                      RecordCase{"ToAboveTheCount", 1, 11, 0, 0, "末尾ﾚｺｰﾄﾞ番号が不正です"},
                      RecordCase{"BothWrongNamesTheStart", 0, 11, 0, 0, "先頭ﾚｺｰﾄﾞ番号が不正です"}),
    [](const ::testing::TestParamInfo<RecordCase>& test) { return std::string(test.param.name); });

TEST(ImportDateRange, IncludesItsStartAndExcludesItsEnd) {
    const CImportDateRange range = CImportDateRange::Parse("2001-01-01 00:00", "2001-02-01 00:00");
    ASSERT_EQ(range.Refusal(), std::nullopt);
    EXPECT_TRUE(range.Contains(COrvDateTime(2001, 1, 1, 0, 0)));
    EXPECT_TRUE(range.Contains(COrvDateTime(2001, 1, 31, 23, 59, 59)));
    EXPECT_FALSE(range.Contains(COrvDateTime(2001, 2, 1, 0, 0)));
    EXPECT_FALSE(range.Contains(COrvDateTime(2000, 12, 31, 23, 59)));
    EXPECT_FALSE(range.Contains(COrvDateTime::Invalid()));
}

TEST(ImportDateRange, AnEmptySideIsOpen) {
    const CImportDateRange from = CImportDateRange::Parse("2001/1/1", "");
    EXPECT_TRUE(from.Contains(COrvDateTime(2030, 1, 1)));
    EXPECT_FALSE(from.Contains(COrvDateTime(2000, 1, 1)));
    const CImportDateRange to = CImportDateRange::Parse("", "2001/1/1");
    EXPECT_TRUE(to.Contains(COrvDateTime(1950, 1, 1)));
    EXPECT_FALSE(to.Contains(COrvDateTime(2001, 1, 1)));
    const CImportDateRange open = CImportDateRange::Parse("", "");
    EXPECT_TRUE(open.Contains(COrvDateTime(1950, 1, 1)));
    EXPECT_TRUE(open.Contains(COrvDateTime::Invalid()));
}

TEST(ImportDateRange, ABoundThatCannotBeReadIsRefused) {
    struct Case {
        const char* from;
        const char* to;
        const char* refusal;
    };
    const Case cases[] = {
        {"2001-13-01", "", "先頭日時が不正です"},
        {"1899-12-30 00:00", "", "先頭日時が不正です"},  // the zero date
        {"", "きのう", "末尾日時が不正です"},
        {"yesterday", "tomorrow", "先頭日時が不正です"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " / " + c.to);
        const CImportDateRange range = CImportDateRange::Parse(c.from, c.to);
        EXPECT_EQ(range.Refusal(), std::optional<std::string>(c.refusal));
        EXPECT_FALSE(range.Contains(COrvDateTime(2001, 1, 1)));
    }
}

}  // namespace
