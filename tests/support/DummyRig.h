#pragma once

// Hamlib's dummy radio in the test process, with a dial the test turns from its own thread: what
// the test sets is put on the radio at the link's next read, and the radio can be made to stop
// answering and to answer again.

#include <hamlib/rig.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "rig/HamlibRig.h"

class CTestDial {
public:
    void Set(long long hz, std::string mode = {}) {
        const std::lock_guard lock(m_mutex);
        m_hz = hz;
        if (!mode.empty()) m_mode = std::move(mode);
    }
    void SetSilent(bool silent) {
        const std::lock_guard lock(m_mutex);
        m_silent = silent;
    }
    // What the link's thread takes: the changes not yet put on the radio, and whether it answers.
    bool Take(std::optional<long long>& hz, std::optional<std::string>& mode) {
        const std::lock_guard lock(m_mutex);
        hz = std::exchange(m_hz, std::nullopt);
        mode = std::exchange(m_mode, std::nullopt);
        return !m_silent;
    }
    // How often the radio was opened.
    std::atomic<int> opens = 0;

private:
    std::mutex m_mutex;
    std::optional<long long> m_hz;
    std::optional<std::string> m_mode;
    bool m_silent = false;
};

class CDummyRig final : public IRig {
public:
    explicit CDummyRig(std::shared_ptr<CTestDial> dial) : m_dial(std::move(dial)) {}

    bool Open() override {
        std::optional<long long> hz;
        std::optional<std::string> mode;
        if (!m_dial->Take(hz, mode)) return Silent();
        ++m_dial->opens;
        if (!m_rig.Open()) return false;
        Apply(hz, mode);
        return true;
    }
    void Close() override { m_rig.Close(); }
    bool Read(CRigReading& reading) override {
        std::optional<long long> hz;
        std::optional<std::string> mode;
        if (!m_dial->Take(hz, mode)) return Silent();
        Apply(hz, mode);
        return m_rig.Read(reading);
    }
    bool SetFrequency(long long hz) override { return m_rig.SetFrequency(hz); }
    const std::string& Failure() const override {
        return m_silentNow ? m_silentText : m_rig.Failure();
    }

private:
    bool Silent() {
        m_silentNow = true;
        return false;
    }
    void Apply(const std::optional<long long>& hz, const std::optional<std::string>& mode) {
        m_silentNow = false;
        if (hz) m_rig.SetFrequency(*hz);
        if (mode) m_rig.SetMode(*mode);
    }

    std::shared_ptr<CTestDial> m_dial;
    CHamlibRig m_rig{RIG_MODEL_DUMMY, ""};
    bool m_silentNow = false;
    std::string m_silentText = "試験の無線機は応答しません｡";
};
