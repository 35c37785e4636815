#include "store/QsoRecord.h"

#include <array>

#include "util/OrvProfile.h"

namespace {

// The keys of the default QSO in a settings section, with their read defaults.
struct DefaultKey {
    const char* key;
    std::string CQsoRecord::*field;
    const char* readDefault;
};
constexpr std::array<DefaultKey, 9> kDefaultKeys = {{
    {"My", &CQsoRecord::MY, ""},
    {"His", &CQsoRecord::HIS, ""},
    {"Freq", &CQsoRecord::FREQ, ""},
    {"Mode", &CQsoRecord::MODE, ""},
    {"QSL", &CQsoRecord::QSL, "J"},
    {"Send", &CQsoRecord::SEND, ""},
    {"Rcv", &CQsoRecord::RCV, ""},
    {"Rem1", &CQsoRecord::REM1, ""},
    {"Rem2", &CQsoRecord::REM2, ""},
}};

}  // namespace

void CQsoRecord::Clear() {
    NO = 0;
    for (std::string* s : {&CALL, &PTBL, &MY, &HIS, &FREQ, &MODE, &GL, &CODE, &NAME, &QTH, &QSL,
                           &SEND, &RCV, &REM1, &REM2})
        s->clear();
    DATE = COrvDateTime();
    modified = 0;
    typedFields = 0;
    focusControl = 0;
    caret = 0;
}

void CQsoRecord::Reset() {
    Clear();
    position = -1;
    bookmark = CDbBookmark{};
}

void CQsoRecord::CopyFrom(const CQsoRecord& other) {
    if (this == &other) return;
    NO = other.NO;
    CALL = other.CALL;
    PTBL = other.PTBL;
    DATE = other.DATE;
    MY = other.MY;
    HIS = other.HIS;
    FREQ = other.FREQ;
    MODE = other.MODE;
    GL = other.GL;
    CODE = other.CODE;
    NAME = other.NAME;
    QTH = other.QTH;
    QSL = other.QSL;
    SEND = other.SEND;
    RCV = other.RCV;
    REM1 = other.REM1;
    REM2 = other.REM2;
    modified = other.modified;
    typedFields = other.typedFields;
    focusControl = other.focusControl;
    caret = other.caret;
}

void CQsoRecord::TakeDefaultsFrom(const CQsoRecord& other) {
    if (this == &other) {
        CQsoRecord copy = other;
        TakeDefaultsFrom(copy);
        return;
    }
    Reset();
    for (const DefaultKey& k : kDefaultKeys) this->*k.field = other.*k.field;
}

void CQsoRecord::LoadDefaults(const COrvProfile& profile, std::string_view section) {
    Reset();
    for (const DefaultKey& k : kDefaultKeys)
        this->*k.field = profile.GetString(section, k.key, k.readDefault);
}

void CQsoRecord::SaveDefaults(COrvProfile& profile, std::string_view section) const {
    for (const DefaultKey& k : kDefaultKeys)
        profile.WriteString(section, std::string_view(k.key), std::string_view(this->*k.field));
}

bool CQsoRecord::SameData(const CQsoRecord& o) const {
    return NO == o.NO && CALL == o.CALL && PTBL == o.PTBL && DATE == o.DATE && MY == o.MY &&
           HIS == o.HIS && FREQ == o.FREQ && MODE == o.MODE && GL == o.GL && CODE == o.CODE &&
           NAME == o.NAME && QTH == o.QTH && QSL == o.QSL && SEND == o.SEND && RCV == o.RCV &&
           REM1 == o.REM1 && REM2 == o.REM2;
}
