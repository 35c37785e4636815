#include "rig/RigSettings.h"

#include <algorithm>

#include "util/OrvProfile.h"
#include "util/OrvString.h"

namespace {

constexpr char kSection[] = "Rig";
// The network model of the radio library: a rigctld at "host:port".
constexpr int kNetRigctlModel = 2;

// Every key of the section with its member, in the order a save writes them.
struct CIntKey {
    const char* key;
    int CRigSettings::*member;
};
constexpr CIntKey kIntKeys[] = {
    {"Model", &CRigSettings::model},
    {"Speed", &CRigSettings::speed},
    {"NetPort", &CRigSettings::netPort},
    {"PollInterval", &CRigSettings::pollMs},
};
struct CTextKey {
    const char* key;
    std::string CRigSettings::*member;
};
constexpr CTextKey kTextKeys[] = {
    {"Device", &CRigSettings::device},
    {"Host", &CRigSettings::host},
};
struct CFlagKey {
    const char* key;
    bool CRigSettings::*member;
};
constexpr CFlagKey kFlagKeys[] = {
    {"Enabled", &CRigSettings::enabled},
    {"TuneOnEnter", &CRigSettings::tuneOnEnter},
};
constexpr char kPortKey[] = "Port";

}  // namespace

int CRigSettings::OpenModel() const { return port == rigctld ? kNetRigctlModel : model; }

std::string CRigSettings::OpenPath() const {
    return port == rigctld ? OrvFormat("%s:%i", host, netPort) : device;
}

int CRigSettings::PollInterval() const { return std::clamp(pollMs, kMinPollMs, kMaxPollMs); }

CRigSettings ReadRigSettings(const COrvProfile& profile) {
    CRigSettings settings;
    for (const CFlagKey& key : kFlagKeys)
        settings.*key.member = profile.GetInt(kSection, key.key, settings.*key.member ? 1 : 0) != 0;
    for (const CIntKey& key : kIntKeys)
        settings.*key.member = profile.GetInt(kSection, key.key, settings.*key.member);
    for (const CTextKey& key : kTextKeys)
        settings.*key.member = profile.GetString(kSection, key.key, settings.*key.member);
    settings.port =
        profile.GetInt(kSection, kPortKey, CRigSettings::serial) == CRigSettings::rigctld
            ? CRigSettings::rigctld
            : CRigSettings::serial;
    return settings;
}

void WriteRigSettings(COrvProfile& profile, const CRigSettings& settings) {
    COrvProfileUpdate update(profile);
    for (const CFlagKey& key : kFlagKeys)
        profile.WriteInt(kSection, key.key, settings.*key.member ? 1 : 0);
    profile.WriteInt(kSection, kPortKey, settings.port);
    for (const CIntKey& key : kIntKeys) profile.WriteInt(kSection, key.key, settings.*key.member);
    for (const CTextKey& key : kTextKeys)
        profile.WriteString(kSection, key.key, std::string_view(settings.*key.member));
    update.Commit();
}
