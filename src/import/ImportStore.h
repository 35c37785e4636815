#pragma once

#include <cstddef>
#include <string>

#include "store/KorvaneSet.h"
#include "util/OrvText.h"

// What the imports share when they add rows through a QSO recordset.

// The width the recordset writes a text column with: a longer text is stored cut, and must be
// looked for as it is stored.
inline constexpr std::size_t kImportTextBytes = 255;

inline std::string ImportStoredText(const std::string& text) {
    return text.size() <= kImportTextBytes ? text : OrvCutCp932(text, kImportTextBytes);
}

// Ends an addition that failed, so that the recordset is not left adding.
class CImportAddGuard {
public:
    explicit CImportAddGuard(CKorvaneSet& set) : m_set(set) {}
    ~CImportAddGuard() {
        if (m_set.IsAddingOrEditing()) m_set.CancelUpdate();
    }
    CImportAddGuard(const CImportAddGuard&) = delete;
    CImportAddGuard& operator=(const CImportAddGuard&) = delete;

private:
    CKorvaneSet& m_set;
};
