#include "wsjtx/WsjtxSettings.h"

#include "util/OrvProfile.h"

namespace {

// The keys, in the order written.
constexpr const char* kEnabled = "Enabled";
constexpr const char* kAddress = "Address";
constexpr const char* kPort = "Port";
constexpr const char* kGroup = "MulticastGroup";
constexpr const char* kLookUp = "LookUpStatusCall";

}  // namespace

std::string CWsjtxSettings::Problem() const {
    if (!WsjtxIsIpv4Address(endpoint.address))
        return "受信ｱﾄﾞﾚｽは 127.0.0.1 のような IPv4 ｱﾄﾞﾚｽで指定してください。";
    if (endpoint.port < 1 || endpoint.port > 65535)
        return "ﾎﾟｰﾄは 1 から 65535 までの数で指定してください。";
    if (!endpoint.multicastGroup.empty() && !WsjtxIsMulticastGroup(endpoint.multicastGroup))
        return "ﾏﾙﾁｷｬｽﾄ ｸﾞﾙｰﾌﾟは 224.0.0.0 から 239.255.255.255 までのｱﾄﾞﾚｽで指定してください。";
    return {};
}

CWsjtxSettings CWsjtxSettings::Read(const COrvProfile& profile) {
    CWsjtxSettings settings;
    const CWsjtxSettings defaults;
    settings.enabled = profile.GetInt(kSection, kEnabled, defaults.enabled ? 1 : 0) != 0;
    settings.endpoint.address = profile.GetString(kSection, kAddress, defaults.endpoint.address);
    settings.endpoint.port = profile.GetInt(kSection, kPort, defaults.endpoint.port);
    settings.endpoint.multicastGroup = profile.GetString(kSection, kGroup, "");
    settings.lookUpStatusCall = profile.GetInt(kSection, kLookUp, 0) != 0;
    // A hand-edited value that cannot be listened on is not half used.
    if (!settings.Problem().empty()) settings.endpoint = defaults.endpoint;
    return settings;
}

void CWsjtxSettings::Write(COrvProfile& profile) const {
    COrvProfileUpdate update(profile);
    profile.WriteInt(kSection, kEnabled, enabled ? 1 : 0);
    profile.WriteString(kSection, kAddress, endpoint.address);
    profile.WriteInt(kSection, kPort, endpoint.port);
    profile.WriteString(kSection, kGroup, endpoint.multicastGroup);
    profile.WriteInt(kSection, kLookUp, lookUpStatusCall ? 1 : 0);
    update.Commit();
}
