/*
 * Builds the operator's message for each kind of failure. GetErrorMessage and what both take their
 * text from the virtual ErrorMessage, so a derived class supplies only that.
 */
#include "util/Exception.h"

#include <cstring>

#include "util/OrvText.h"

bool CException::GetErrorMessage(std::string& message, std::size_t maxLength,
                                 unsigned* helpContext) const {
    if (helpContext != nullptr) *helpContext = 0;
    std::string text = ErrorMessage();
    if (text.empty() || maxLength == 0) {
        message.clear();
        return false;
    }
    // One byte is kept for the terminating zero: a maxLength of 10 allows 9 bytes. Zero was turned
    // away above, where the subtraction would wrap.
    message = OrvCutUtf8(text, maxLength - 1);
    return true;
}

// Building the text can itself throw, which noexcept would turn into termination, hence the
// literal. The pointer otherwise refers to m_what and holds until the next call or the exception's
// end.
const char* CException::what() const noexcept {
    try {
        m_what = ErrorMessage();
    } catch (...) {
        return "exception";
    }
    return m_what.c_str();
}

CFileException::CFileException(Cause cause, std::string path, int osError)
    : m_cause(cause), m_strFileName(std::move(path)), m_lOsError(osError) {}

std::string CFileException::ErrorMessage() const {
    std::string what;
    switch (m_cause) {
        case fileNotFound:
            what = "ファイルが見つかりません｡";
            break;
        case accessDenied:
            what = "ファイルにアクセスできません｡";
            break;
        case tooLarge:
            what = "ファイルが大きすぎます｡";
            break;
        case readError:
            what = "ファイルの読み込み中にエラーが発生しました｡";
            break;
        case writeError:
            what = "ファイルの書き込み中にエラーが発生しました｡";
            break;
        default:
            what = "ファイルを開けません｡";
            break;
    }
    std::string text = m_strFileName.empty() ? what : m_strFileName + "\n" + what;
    // An osError of 0 means no system reason is known, so none is appended.
    if (m_lOsError != 0) text += " (" + std::string(std::strerror(m_lOsError)) + ")";
    return text;
}

std::string CMemoryException::ErrorMessage() const { return "メモリが不足しています｡"; }
