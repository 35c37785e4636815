#include <gtest/gtest.h>

#include <set>
#include <string>

#include "document/DialogModels.h"
#include "document/KorvaneDoc.h"

// The program registers a window per name; two models under one name would share a window.
TEST(DialogModels, EveryDialogHasItsOwnName) {
    CKorvaneDoc doc;
    CWelcomeModel welcome;
    COpenChoiceModel openChoice;
    CDirectSqlModel directSql(doc);
    CHistoryEditModel historyEdit;
    CBackgroundModel background;
    CFontChoiceModel fontChoice;
    std::set<std::string> names = {welcome.Name(),     openChoice.Name(), directSql.Name(),
                                   historyEdit.Name(), background.Name(), fontChoice.Name()};
    for (int kind = 0; kind < CImportModel::kindCount; ++kind)
        names.insert(CImportModel(static_cast<CImportModel::Kind>(kind), doc).Name());
    EXPECT_EQ(names.size(), 6u + CImportModel::kindCount);
    EXPECT_EQ(names.count(""), 0u);
}

TEST(DialogModels, NameIsTheConstantTheRegistrationUses) {
    CKorvaneDoc doc;
    EXPECT_STREQ(CWelcomeModel().Name(), CWelcomeModel::kName);
    EXPECT_STREQ(COpenChoiceModel().Name(), COpenChoiceModel::kName);
    EXPECT_STREQ(CDirectSqlModel(doc).Name(), CDirectSqlModel::kName);
    EXPECT_STREQ(CHistoryEditModel().Name(), CHistoryEditModel::kName);
    EXPECT_STREQ(CBackgroundModel().Name(), CBackgroundModel::kName);
    EXPECT_STREQ(CFontChoiceModel().Name(), CFontChoiceModel::kName);
    EXPECT_STREQ(CImportModel(CImportModel::text, doc).Name(),
                 CImportModel::NameOf(CImportModel::text));
}

// The names the scripted answers of the tests and the windows of the program know.
TEST(DialogModels, TheImportDialogsKeepTheirNames) {
    EXPECT_STREQ(CImportModel::NameOf(CImportModel::hamlog), "ImportHamlog");
    EXPECT_STREQ(CImportModel::NameOf(CImportModel::hamlogText), "ImportHamlogText");
    EXPECT_STREQ(CImportModel::NameOf(CImportModel::text), "ImportText");
    EXPECT_STREQ(CImportModel::NameOf(CImportModel::codes), "ImportCodes");
    EXPECT_STREQ(CImportModel::NameOf(CImportModel::adif), "ImportAdif");
}
