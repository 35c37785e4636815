#pragma once

#include <string>

// What a radio reports: its dial frequency and its mode as the radio library names it ("USB",
// "CW", "PKTUSB").
struct CRigReading {
    long long hz = 0;
    std::string mode;

    bool operator==(const CRigReading&) const = default;
};

// One radio, reached through whatever talks to it. Used by one thread at a time (the link's);
// every call returns within the radio's own timeout, false (or no reading) when the radio did
// not answer, with the reason in Failure().
class IRig {
public:
    virtual ~IRig() = default;

    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual bool Read(CRigReading& reading) = 0;
    virtual bool SetFrequency(long long hz) = 0;
    // Why the last call failed, in the operator's words.
    virtual const std::string& Failure() const = 0;
};
