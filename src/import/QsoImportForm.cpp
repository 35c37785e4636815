#include "import/QsoImportForm.h"

#include "import/ThlQso.h"
#include "toolkit/db/DBException.h"
#include "util/Exception.h"
#include "util/OrvString.h"
#include "util/OrvText.h"

bool CQsoImportForm::Load(std::string_view path) {
    m_message.clear();
    if (path.empty()) {
        m_message = kEmptyFileNameMessage;
        return false;
    }
    try {
        return Read(std::string(path));
    } catch (const CException& e) {
        m_message = DbErrorWithCause(e);
    } catch (const std::bad_alloc&) {
        m_message = CMemoryException().ErrorMessage();
    }
    return false;
}

CQsoImportItems CQsoImportForm::ImportItems(std::function<bool(int item)> /*isSelected*/) {
    return {};
}

int CQsoImportForm::Import(CKorvaneSet& log, const std::string& table,
                           std::function<bool(int item)> isSelected, bool duplicateCheck,
                           const CImportRun::ProgressFn& progress, const bool* abort) {
    CQsoImport import(log, table);
    return import.Run(ImportItems(std::move(isSelected)), duplicateCheck, progress, abort).imported;
}

// ---------------------------------------------------------------------------------------------
// Turbo Hamlog files

std::string CThlImportForm::DateToDefault(const COrvDateTime& now) const {
    return now.Format("%Y-%m-%d 00:00");
}

bool CThlImportForm::Read(const std::string& path) {
    m_file.Open(path);
    // The records that could be read are listed; the operator is told what is missing.
    m_message = m_file.GetWarning();
    return true;
}

std::string CThlImportForm::UpdateDateText() const {
    return m_file.IsLoaded() ? m_file.GetUpdateDate().Format("%Y-%m-%d") : std::string();
}

std::string CThlImportForm::CellText(int item, int column) const {
    if (item < 0 || item >= ItemCount()) return {};
    CThlRecord record;
    CThlTexts texts;
    try {
        m_file.GetRecord(item, record, texts);
    } catch (const CException&) {
        return {};
    }
    switch (column) {
        case 0:
            return OrvFormat(record.IsDeleted() ? "%i*" : "%i", item + 1);
        case 1: {
            const std::string portable = record.GetPortable();
            return portable.empty() ? record.GetCall() : record.GetCall() + "/" + portable;
        }
        case 2:
            return record.GetName();
        case 3:
            return record.GetCode();
        case 4:
            return texts.GetQth();
        case 5: {
            const COrvDateTime date = record.GetDateTime();
            // Format answers nothing for a date that is not valid.
            return date == COrvDateTime() ? std::string() : date.Format("%y-%m-%d %H:%M");
        }
        case 6:
            return record.GetMy();  // what the import stores into [MY], under "His"
        case 7:
            return record.GetHis();
        case 8:
            return record.GetFreq();
        case 9:
            return record.GetMode();
        case 10:
            return record.GetQsl();
        case 11:
            return record.GetSend();
        case 12:
            return record.GetRcv();
        case 13:
            return texts.GetRem1();
        case 14:
            return texts.GetRem2();
        case 15:
            return record.GetLocator();
        default:
            return {};
    }
}

COrvDateTime CThlImportForm::DateOf(int item) const {
    CThlRecord record;
    CThlTexts texts;
    try {
        m_file.GetRecord(item, record, texts);
    } catch (const CException&) {
        return COrvDateTime::Invalid();
    }
    return record.GetDateTime();
}

CQsoImportItems CThlImportForm::ImportItems(std::function<bool(int item)> isSelected) {
    CQsoImportItems items;
    items.count = ItemCount();
    items.isSelected = std::move(isSelected);
    items.record = [this](int item) -> CQsoRecord* {
        CThlRecord record;
        CThlTexts texts;
        m_file.GetRecord(item, record, texts);
        if (record.IsDeleted()) return nullptr;
        SetFromThl(m_record, 0, record, texts);
        return &m_record;
    };
    return items;
}

// ---------------------------------------------------------------------------------------------
// Text QSO files

std::string CQsoTextImportForm::DateToDefault(const COrvDateTime& now) const {
    return now.Format("%Y-%m-%d %H:%M");
}

bool CQsoTextImportForm::Read(const std::string& path) {
    m_message = m_rows.Load(path);
    return true;
}

std::string CQsoTextImportForm::CellText(int item, int column) const {
    return m_rows.GetCellText(item, column);
}

COrvDateTime CQsoTextImportForm::DateOf(int item) const {
    if (item < 0 || item >= ItemCount()) return COrvDateTime::Invalid();
    return m_rows.GetAt(item).DATE;
}

CQsoImportItems CQsoTextImportForm::ImportItems(std::function<bool(int item)> isSelected) {
    return QsoTextImportItems(m_rows, m_firstLineHoldsNames, std::move(isSelected));
}
