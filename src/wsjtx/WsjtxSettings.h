#pragma once

#include <string>

#include "wsjtx/WsjtxSocket.h"

class COrvProfile;

// The live logging from WSJT-X and its kin, as "Korvane.ini" keeps it in its section
// "WSJT-X": whether it listens, where, and whether the DX call of each Status is looked up.
struct CWsjtxSettings {
    static constexpr const char* kSection = "WSJT-X";

    // Off until the operator turns it on: the port is often another logger's already (a relay
    // such as GridTracker), and a second listener on it would log every QSO twice over.
    bool enabled = false;
    CWsjtxEndpoint endpoint;
    bool lookUpStatusCall = false;

    bool operator==(const CWsjtxSettings& other) const {
        return enabled == other.enabled && endpoint.address == other.endpoint.address &&
               endpoint.port == other.endpoint.port &&
               endpoint.multicastGroup == other.endpoint.multicastGroup &&
               lookUpStatusCall == other.lookUpStatusCall;
    }

    // What is wrong with the values, in the operator's words; empty when they can be used.
    std::string Problem() const;

    // From the profile; values that cannot be used fall back to the defaults.
    static CWsjtxSettings Read(const COrvProfile& profile);
    // Into the profile; throws what the profile throws when it cannot be written.
    void Write(COrvProfile& profile) const;
};
