#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <hamlib/rig.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "rig/HamlibRig.h"
#include "util/OrvText.h"

namespace {

// A port no one listens on: bound once by the test and let go.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        close(fd);
        return 0;
    }
    close(fd);
    return ntohs(address.sin_port);
}

TEST(HamlibRig, TheDummyRadioIsReadTunedAndSetToAMode) {
    CHamlibRig rig(RIG_MODEL_DUMMY, "");
    ASSERT_TRUE(rig.Open()) << rig.Failure();
    ASSERT_TRUE(rig.SetFrequency(14074000));
    ASSERT_TRUE(rig.SetMode("USB"));
    CRigReading reading;
    ASSERT_TRUE(rig.Read(reading)) << rig.Failure();
    EXPECT_EQ(reading, (CRigReading{14074000, "USB"}));
    ASSERT_TRUE(rig.SetFrequency(7041500));
    ASSERT_TRUE(rig.SetMode("CWR"));
    ASSERT_TRUE(rig.Read(reading));
    EXPECT_EQ(reading, (CRigReading{7041500, "CWR"}));
    EXPECT_FALSE(rig.SetMode("NOSUCH"));
    rig.Close();
    EXPECT_FALSE(rig.Read(reading));
    EXPECT_EQ(rig.Failure(), "無線機が開かれていません｡");
}

TEST(HamlibRig, ARigctldThatIsNotThereFailsWithItsAddress) {
    const int port = FreePort();
    ASSERT_NE(port, 0);
    const std::string path = "localhost:" + std::to_string(port);
    CHamlibRig rig(RIG_MODEL_NETRIGCTL, path);
    EXPECT_FALSE(rig.Open());
    EXPECT_EQ(rig.Failure(), path + " に接続できません｡");
}

TEST(HamlibRig, AModelHamlibDoesNotHaveIsSaidSo) {
    CHamlibRig rig(999999, "/dev/null");
    EXPECT_FALSE(rig.Open());
    EXPECT_EQ(rig.Failure(), "無線機の機種 999999 が Hamlib にありません｡");
}

TEST(HamlibRigModels, HamlibsListHasItsModelsByMakerAndName) {
    const std::vector<CRigModel>& models = HamlibRigModels();
    ASSERT_GT(models.size(), 100u);
    const CRigModel* dummy = FindRigModel(RIG_MODEL_DUMMY);
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->manufacturer, "Hamlib");
    EXPECT_EQ(dummy->name, "Dummy");
    const CRigModel* net = FindRigModel(RIG_MODEL_NETRIGCTL);
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->name, "NET rigctl");
    EXPECT_EQ(FindRigModel(999999), nullptr);
    // By maker, whatever the case it is written in, then by name.
    for (std::size_t i = 1; i < models.size(); ++i) {
        const std::string before = OrvAsciiUpper(models[i - 1].manufacturer);
        const std::string after = OrvAsciiUpper(models[i].manufacturer);
        ASSERT_LE(before, after) << i;
        if (before == after) ASSERT_LE(models[i - 1].name, models[i].name) << i;
    }
}

TEST(HamlibRigModels, ASearchFindsEveryWordInNumberMakerOrName) {
    const std::vector<CRigModel>& models = HamlibRigModels();
    const std::vector<CRigModel> ft991 = FindRigModels(models, "yaesu ft-991");
    ASSERT_FALSE(ft991.empty());
    for (const CRigModel& m : ft991) {
        EXPECT_EQ(m.manufacturer, "Yaesu");
        EXPECT_NE(m.name.find("FT-991"), std::string::npos) << m.name;
    }
    const std::vector<CRigModel> icom = FindRigModels(models, "ICOM");
    EXPECT_GT(icom.size(), 20u);
    EXPECT_TRUE(std::all_of(icom.begin(), icom.end(),
                            [](const CRigModel& m) { return m.manufacturer == "Icom"; }));
    const std::vector<CRigModel> byNumber = FindRigModels(models, "dummy 1");
    ASSERT_FALSE(byNumber.empty());
    EXPECT_EQ(byNumber.front().model, RIG_MODEL_DUMMY);
    EXPECT_EQ(FindRigModels(models, "").size(), models.size());
    EXPECT_TRUE(FindRigModels(models, "no such radio anywhere").empty());
}

}  // namespace
