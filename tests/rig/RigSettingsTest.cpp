#include <gtest/gtest.h>

#include "rig/RigSettings.h"
#include "support/TempDir.h"
#include "util/OrvProfile.h"

namespace {

TEST(RigSettings, AFreshProfileHasTheRadioOffAtHalfASecond) {
    CTempDir dir;
    const COrvProfile profile(dir.File("Korvane.ini"));
    const CRigSettings settings = ReadRigSettings(profile);
    EXPECT_FALSE(settings.enabled);
    EXPECT_EQ(settings.pollMs, 500);
    EXPECT_FALSE(settings.tuneOnEnter);
    EXPECT_EQ(settings, CRigSettings{});
}

TEST(RigSettings, EverySettingComesBackAsWritten) {
    CTempDir dir;
    COrvProfile profile(dir.File("Korvane.ini"));
    profile.WriteString("Window", "Left", "10");
    CRigSettings settings;
    settings.enabled = true;
    settings.model = 1035;
    settings.port = CRigSettings::rigctld;
    settings.device = "/dev/ttyACM0";
    settings.speed = 38400;
    settings.host = "shack.local";
    settings.netPort = 4533;
    settings.pollMs = 250;
    settings.tuneOnEnter = true;
    WriteRigSettings(profile, settings);
    const COrvProfile again(dir.File("Korvane.ini"));
    EXPECT_EQ(ReadRigSettings(again), settings);
    EXPECT_EQ(again.GetString("Rig", "Host"), "shack.local");
    // The program's other keys stay.
    EXPECT_EQ(again.GetString("Window", "Left"), "10");
}

TEST(RigSettings, TheRadioIsOpenedByModelOrThroughRigctld) {
    CRigSettings settings;
    settings.model = 1035;
    settings.device = "/dev/ttyUSB1";
    EXPECT_EQ(settings.OpenModel(), 1035);
    EXPECT_EQ(settings.OpenPath(), "/dev/ttyUSB1");
    settings.port = CRigSettings::rigctld;
    settings.host = "localhost";
    settings.netPort = 4532;
    // Hamlib's network model, at rigctld's host and port.
    EXPECT_EQ(settings.OpenModel(), 2);
    EXPECT_EQ(settings.OpenPath(), "localhost:4532");
}

TEST(RigSettings, APollIntervalOutsideTheLimitsIsKeptWithin) {
    CTempDir dir;
    COrvProfile profile(dir.File("Korvane.ini"));
    profile.WriteString("Rig", "PollInterval", "5");
    EXPECT_EQ(ReadRigSettings(profile).PollInterval(), CRigSettings::kMinPollMs);
    profile.WriteString("Rig", "PollInterval", "99999999");
    EXPECT_EQ(ReadRigSettings(profile).PollInterval(), CRigSettings::kMaxPollMs);
    profile.WriteString("Rig", "PollInterval", "abc");
    EXPECT_EQ(ReadRigSettings(profile).PollInterval(), 500);
}

}  // namespace
