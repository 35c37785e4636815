#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rig/Rig.h"

struct s_rig;

// A radio through Hamlib: any of its models on a serial device, or its network model on a
// rigctld. Timeouts are kept short and retries off, so that no call holds the link's thread for
// more than a fraction of a second whatever the radio does.
class CHamlibRig final : public IRig {
public:
    // How long one exchange with the radio may take before it counts as not answering.
    static constexpr int kTimeoutMs = 300;

    CHamlibRig(int model, std::string path, int serialSpeed = 0);
    ~CHamlibRig() override;
    CHamlibRig(const CHamlibRig&) = delete;
    CHamlibRig& operator=(const CHamlibRig&) = delete;

    bool Open() override;
    void Close() override;
    bool Read(CRigReading& reading) override;
    bool SetFrequency(long long hz) override;
    const std::string& Failure() const override { return m_failure; }
    // Sets the mode by Hamlib's name of it ("USB", "PKTUSB") with its normal passband.
    bool SetMode(std::string_view mode);

private:
    bool Fail(std::string_view what, int code);

    int m_model;
    std::string m_path;
    int m_speed;
    s_rig* m_rig = nullptr;
    bool m_open = false;
    std::string m_failure;
};

// One model of Hamlib's list.
struct CRigModel {
    int model = 0;
    std::string manufacturer;
    std::string name;
    std::string status;  // "Stable", "Beta", ...
};

// Whether Hamlib's library could be loaded (once, at the first radio or list of models); when
// not, failure says so.
bool HamlibLoaded(std::string* failure);
// Every model Hamlib knows, by manufacturer and name; none without Hamlib.
const std::vector<CRigModel>& HamlibRigModels();
// The models whose number, manufacturer or name holds every word of the query (ASCII letters
// in any case); all of them for an empty query.
std::vector<CRigModel> FindRigModels(const std::vector<CRigModel>& models, std::string_view query);
// The model of that number; nullptr when Hamlib has none.
const CRigModel* FindRigModel(int model);
