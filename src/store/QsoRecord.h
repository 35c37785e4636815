#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/db/DbEngine.h"
#include "util/OrvDateTime.h"

class COrvProfile;

// One QSO row plus the state the entry form keeps with it while it is edited.
class CQsoRecord {
public:
    std::int32_t NO = 0;  // 0: not yet a row of the table
    std::string CALL;
    std::string PTBL;
    COrvDateTime DATE;
    std::string MY;
    std::string HIS;
    std::string FREQ;
    std::string MODE;
    std::string GL;
    std::string CODE;
    std::string NAME;
    std::string QTH;
    std::string QSL;
    std::string SEND;
    std::string RCV;
    std::string REM1;
    std::string REM2;

    std::int32_t position = -1;  // 1-based position in the recordset it was read from
    CDbBookmark bookmark;
    int modified = 0;
    int focusControl = 0;
    int caret = 0;
    int statusKind = 0;  // worked/confirmed status the form computed; not touched here
    // The fields the operator typed into since the slot was last saved or reset, one bit per
    // control from 1000 on: a reading from outside (the radio) leaves those as typed.
    unsigned typedFields = 0;

    // NO 0, every text empty, DATE 0.0 valid, modified/focusControl/caret/typedFields 0; position,
    // bookmark and statusKind stay.
    void Clear();
    // Clear, then position -1 and no bookmark.
    void Reset();
    // NO, the 16 data fields and modified/focusControl/caret/typedFields; position, bookmark and
    // statusKind stay as they were.
    void CopyFrom(const CQsoRecord& other);
    // Reset, then only the fields of the default QSO: MY, HIS, FREQ, MODE, QSL, SEND, RCV,
    // REM1, REM2.
    void TakeDefaultsFrom(const CQsoRecord& other);
    // Reset, then the default QSO's fields from a settings section.
    void LoadDefaults(const COrvProfile& profile, std::string_view section);
    void SaveDefaults(COrvProfile& profile, std::string_view section) const;

    // The 16 data fields and NO compare equal (the editing state is not compared).
    bool SameData(const CQsoRecord& other) const;
};
