#include <gtest/gtest.h>

#include <filesystem>

#include "import/ImportStartPath.h"
#include "support/TempDir.h"

namespace {

TEST(ImportStartPathTest, StartsAtTheNamedFileThenItsFolderThenHamlogsFolderThenHome) {
    CTempDir home;
    home.WriteBytes("log.dbs", "x");
    std::filesystem::create_directories(home.File("logs"));
    const std::string hamlog = home.File(".wine/drive_c/Program Files/HAMLOG");

    EXPECT_EQ(ImportStartPath(home.File("log.dbs"), home.Path()), home.File("log.dbs"));
    EXPECT_EQ(ImportStartPath(home.File("logs/gone.dbs"), home.Path()), home.File("logs"));
    EXPECT_EQ(ImportStartPath(home.File("gone/gone.dbs"), home.Path()), home.Path());
    EXPECT_EQ(ImportStartPath("", home.Path()), home.Path());
    std::filesystem::create_directories(hamlog);
    EXPECT_EQ(ImportStartPath("", home.Path()), hamlog);
    EXPECT_EQ(ImportStartPath("gone.dbs", home.Path()), hamlog);
}

}  // namespace
