#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "import/AdifModes.h"
#include "rig/RigLink.h"
#include "rig/RigSettings.h"
#include "toolkit/docview/View.h"

class CKorvaneDoc;
class CDatabase;
class COrvProfile;

// The log's frequency text of a radio's dial: MHz with at least three decimals and no
// trailing zeros after them, as the band table reads it (14074000 Hz -> "14.074", 7041500 Hz ->
// "7.0415").
std::string RigFrequencyText(long long hz);
// The dial frequency of a text typed into Freq (MHz); none for a text that is not a plain
// positive number.
std::optional<long long> RigFrequencyOfText(std::string_view text);

// The radio as the document meets it: the settings, the link that reads the radio on a thread
// of its own, and the decisions over what the link reports. A reading goes into the current work
// slot's Freq and Mode (the last work slot while a stored row is shown), unless the operator
// typed into that field of that slot; never into a stored row. A work slot that becomes current
// takes the radio's last reading the same way, before the form shows it: a view of the document,
// registered first.
class CRigIntake final : public IView {
public:
    using RigFactory = std::function<std::unique_ptr<IRig>(const CRigSettings& settings)>;

    explicit CRigIntake(CKorvaneDoc& document);
    ~CRigIntake() override;
    CRigIntake(const CRigIntake&) = delete;
    CRigIntake& operator=(const CRigIntake&) = delete;

    // Where the settings are kept (the program profile), and how the link's thread hands its
    // news to the GUI thread. Without a post no link runs.
    void SetProfile(COrvProfile* profile) { m_profile = profile; }
    void SetPost(CRigLink::Post post) { m_post = std::move(post); }
    // What makes the radio (Hamlib, by the settings, unless a test gives another).
    void SetRigFactory(RigFactory factory) { m_factory = std::move(factory); }

    // Reads the settings from the profile and starts the link when they say so.
    void Start();
    const CRigSettings& Settings() const { return m_settings; }
    // New settings from the dialog: kept in the profile (a failure is told; the settings still
    // apply for this run) and the link started again on them.
    void ChangeSettings(const CRigSettings& settings);
    // The settings for this run without keeping them; the link starts again on them.
    void UseSettings(const CRigSettings& settings);
    // The link is stopped (the program closes).
    void Stop();

    void OnUpdate(IView* sender, int hint, long value) override;

    // What the link reported, on the GUI thread.
    void OnEvent(const CRigEvent& event);
    // Enter in Freq: the radio tunes there when the operator asked for that.
    void FrequencyEntered(std::string_view text);

    bool IsRunning() const { return m_link != nullptr; }
    bool IsAnswering() const { return m_answering; }
    const std::optional<CRigReading>& LastReading() const { return m_last; }
    // The status bar's radio pane: empty while the link is off.
    std::string PaneText() const;

private:
    void Restart();
    void Take(const CRigReading& reading);
    // The reading into the slot; the form is told when it shows the slot.
    void Write(const CRigReading& reading, int slot, bool tellForm);
    ModeSpelling LogSpelling();

    CKorvaneDoc& m_doc;
    COrvProfile* m_profile = nullptr;
    CRigLink::Post m_post;
    RigFactory m_factory;
    CRigSettings m_settings;
    bool m_answering = false;
    bool m_saidSilent = false;
    std::optional<CRigReading> m_last;
    // The log's mode spelling, worked out once per log (one grouped query over its table).
    std::optional<ModeSpelling> m_spelling;
    const CDatabase* m_spellingOf = nullptr;
    std::string m_spellingCall;
    std::string m_spellingPath;
    std::unique_ptr<CRigLink> m_link;
};
