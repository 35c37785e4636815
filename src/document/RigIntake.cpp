#include "document/RigIntake.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "document/KorvaneDoc.h"
#include "form/FormRules.h"
#include "import/AdifImport.h"
#include "rig/HamlibRig.h"
#include "store/QsoRecord.h"
#include "toolkit/docview/UiServices.h"
#include "toolkit/docview/View.h"
#include "util/Exception.h"
#include "util/OrvString.h"

namespace {

unsigned FieldBit(int control) { return 1u << static_cast<unsigned>(control - ctlNo); }

std::unique_ptr<IRig> HamlibRigOf(const CRigSettings& settings) {
    return std::make_unique<CHamlibRig>(settings.OpenModel(), settings.OpenPath(),
                                        settings.port == CRigSettings::serial ? settings.speed : 0);
}

}  // namespace

std::string RigFrequencyText(long long hz) {
    std::string text = OrvFormat("%lld.%06lld", hz / 1000000, std::llabs(hz % 1000000));
    // Three decimals always (kHz, as logs write it), more only for what the dial shows finer.
    while (text.size() > text.find('.') + 4 && text.back() == '0') text.pop_back();
    return text;
}

std::optional<long long> RigFrequencyOfText(std::string_view text) {
    std::string plain(text);
    while (!plain.empty() && plain.back() == ' ') plain.pop_back();
    while (!plain.empty() && plain.front() == ' ') plain.erase(plain.begin());
    if (plain.empty() || plain.find_first_not_of("0123456789.") != std::string::npos)
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const double mhz = std::strtod(plain.c_str(), &end);
    if (errno != 0 || end != plain.c_str() + plain.size() || !(mhz > 0) || mhz > 1e6)
        return std::nullopt;
    return std::llround(mhz * 1e6);
}

CRigIntake::CRigIntake(CKorvaneDoc& document) : m_doc(document), m_factory(HamlibRigOf) {}

CRigIntake::~CRigIntake() { Stop(); }

void CRigIntake::Start() {
    if (m_profile != nullptr) m_settings = ReadRigSettings(*m_profile);
    Restart();
}

void CRigIntake::ChangeSettings(const CRigSettings& settings) {
    if (m_profile != nullptr) {
        try {
            WriteRigSettings(*m_profile, settings);
        } catch (const CException& e) {
            UiServices().MessageBox(
                OrvFormat("無線機の設定を Korvane.ini に保存できません｡\n%s", e.ErrorMessage()),
                mb::OK | mb::ICONEXCLAMATION);
        }
    }
    UseSettings(settings);
}

void CRigIntake::UseSettings(const CRigSettings& settings) {
    m_settings = settings;
    Restart();
}

void CRigIntake::Stop() {
    m_link.reset();
    m_answering = false;
    m_saidSilent = false;
    m_last.reset();
}

void CRigIntake::Restart() {
    Stop();
    if (!m_settings.enabled || !m_post) return;
    const CRigSettings settings = m_settings;
    RigFactory factory = m_factory;
    m_link = std::make_unique<CRigLink>([factory, settings] { return factory(settings); },
                                        std::chrono::milliseconds(settings.PollInterval()), m_post,
                                        [this](const CRigEvent& event) { OnEvent(event); });
}

void CRigIntake::OnEvent(const CRigEvent& event) {
    switch (event.kind) {
        case CRigEvent::reading:
            m_answering = true;
            Take(event.value);
            break;
        case CRigEvent::answering:
            m_answering = true;
            if (m_saidSilent) UiServices().SetStatusText("無線機が再び応答しています｡");
            m_saidSilent = false;
            break;
        case CRigEvent::silent:
            m_answering = false;
            m_last.reset();
            m_saidSilent = true;
            UiServices().SetStatusText(
                OrvFormat("無線機が応答しません｡ 応答するまで試し続けます｡ (%s)", event.text));
            break;
        case CRigEvent::tuneFailed:
            UiServices().SetStatusText(
                OrvFormat("無線機の周波数を合わせられませんでした｡ (%s)", event.text));
            break;
    }
}

ModeSpelling CRigIntake::LogSpelling() {
    CDatabase* database = m_doc.GetDatabase();
    // Another log may come to lie where the last one's connection lay: its path tells them apart.
    if (!m_spelling || m_spellingOf != database || m_spellingCall != m_doc.Call() ||
        m_spellingPath != m_doc.GetPathName()) {
        m_spelling =
            database != nullptr && m_doc.IsLogOpen()
                ? AdifLogSpelling(*database, m_doc.Call(), m_doc.History(CKorvaneDoc::historyMode))
                : AdifPresetSpelling({}, {});
        m_spellingOf = database;
        m_spellingCall = m_doc.Call();
        m_spellingPath = m_doc.GetPathName();
    }
    return *m_spelling;
}

void CRigIntake::OnUpdate(IView* sender, int hint, long) {
    // A work slot about to be shown: the form loads it after this, with the radio's reading.
    if (sender == this || hint != HintCurrentRecord || !m_last || !m_doc.IsLogOpen()) return;
    if (const int slot = m_doc.CurrentSlot(); slot != 0) Write(*m_last, slot, false);
}

void CRigIntake::Take(const CRigReading& reading) {
    m_last = reading;
    if (!m_doc.IsLogOpen() || m_doc.Position() < 1) return;
    // A stored row is never written: the work slot the operator goes back to is.
    const int shown = m_doc.CurrentSlot();
    const int slot = shown != 0 ? shown : m_doc.LastWorkSlot();
    if (slot < 1 || slot > CKorvaneDoc::kWorkSlots) return;
    // What the operator has typed on the form so far, and into which fields, into the slot.
    if (shown != 0) m_doc.UpdateAllViews(this, HintStoreForm, 0);
    Write(reading, slot, shown != 0);
}

void CRigIntake::Write(const CRigReading& reading, int slot, bool tellForm) {
    CQsoRecord& record = m_doc.Slot(slot);
    unsigned written = 0;
    // Written whole, as an import writes a mode: the log's spelling of RTTY is longer than the
    // Mode field takes from the keyboard.
    const auto write = [&](int control, std::string CQsoRecord::*member, std::string text) {
        if ((record.typedFields & FieldBit(control)) != 0 || record.*member == text) return;
        record.*member = std::move(text);
        written |= FieldBit(control);
    };
    if (reading.hz > 0) write(ctlFreq, &CQsoRecord::FREQ, RigFrequencyText(reading.hz));
    if (const std::optional<std::string> mode =
            AdifModeFromRig(reading.mode, LogSpelling(), record.MODE))
        write(ctlMode, &CQsoRecord::MODE, *mode);
    if (written != 0 && tellForm) m_doc.UpdateAllViews(this, HintSlotFields, written);
}

void CRigIntake::FrequencyEntered(std::string_view text) {
    if (!m_link || !m_settings.tuneOnEnter) return;
    const std::optional<long long> hz = RigFrequencyOfText(text);
    if (!hz) {
        UiServices().SetStatusText(OrvFormat(
            "Freq の %s は MHz の数値ではないので､無線機の周波数は変えません｡", std::string(text)));
        return;
    }
    m_link->Tune(*hz);
}

std::string CRigIntake::PaneText() const {
    if (!m_link) return {};
    if (!m_answering) return m_saidSilent ? "無線機 応答なし" : "無線機 接続中";
    if (!m_last) return "無線機 応答あり";
    std::string text = RigFrequencyText(m_last->hz) + " MHz";
    if (!m_last->mode.empty()) text += " " + m_last->mode;
    return text;
}
