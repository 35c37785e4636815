#pragma once

#include <string>

class COrvProfile;

// How the program reaches the radio, as the operator set it. Kept in the program profile
// "Korvane.ini", section "Rig", not in a log: the radio belongs to the station, not to a call.
struct CRigSettings {
    enum Port { serial = 0, rigctld = 1 };

    static constexpr int kDefaultPollMs = 500;
    static constexpr int kMinPollMs = 50;
    static constexpr int kMaxPollMs = 10000;
    static constexpr int kDefaultRigctldPort = 4532;

    bool enabled = false;
    int model = 1;  // the radio library's model number; the dummy radio until one is chosen
    Port port = serial;
    std::string device = "/dev/ttyUSB0";
    int speed = 9600;
    std::string host = "localhost";
    int netPort = kDefaultRigctldPort;
    int pollMs = kDefaultPollMs;
    bool tuneOnEnter = false;

    bool operator==(const CRigSettings&) const = default;

    // The model and the port path the radio library opens: the chosen model on the serial
    // device, or its network model on "host:port" of a rigctld.
    int OpenModel() const;
    std::string OpenPath() const;
    // The poll interval within the limits a radio can take.
    int PollInterval() const;
};

// Reads the settings, each key that is missing or holds no number taking its default.
CRigSettings ReadRigSettings(const COrvProfile& profile);
// Writes every key in one save. Throws CFileException when the profile cannot be written.
void WriteRigSettings(COrvProfile& profile, const CRigSettings& settings);
