#include "codes/CodeImportForm.h"

#include "toolkit/db/DBException.h"
#include "util/Exception.h"

std::string CCodeImportForm::DefaultFileName(std::string_view programFolder) {
    std::string path(programFolder);
    if (!path.empty() && path.back() != '/') path += '/';
    return path + "CODE.TXT";
}

bool CCodeImportForm::Load(std::string_view path) {
    m_message.clear();
    if (path.empty()) {
        m_message = kEmptyFileNameMessage;
        return false;
    }
    try {
        m_file.Load(std::string(path));
    } catch (const CException& e) {
        m_message = DbErrorWithCause(e);
    }
    return true;
}
