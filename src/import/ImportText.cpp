/*
 * Trims a field's raw bytes and cuts them before the conversion to UTF-8, since the limit counts
 * CP932 bytes.
 */
#include "import/ImportText.h"

#include "util/OrvText.h"

std::string_view ImportTrim(std::string_view cp932) {
    while (!cp932.empty() && ImportIsBlank(cp932.front())) cp932.remove_prefix(1);
    while (!cp932.empty() && ImportIsBlank(cp932.back())) cp932.remove_suffix(1);
    return cp932;
}

std::string ImportFieldText(std::string_view cp932, std::size_t maxBytes) {
    std::string_view bytes = ImportTrim(cp932);
    std::string withoutNul;
    if (bytes.find('\0') != std::string_view::npos) {
        withoutNul = bytes;
        std::erase(withoutNul, '\0');
        // Blanks that stood behind a NUL are at the ends only now; the view points into
        // withoutNul, which must outlive it.
        bytes = ImportTrim(withoutNul);
    }
    if (bytes.size() > maxBytes) bytes = bytes.substr(0, OrvCp932CutPosition(bytes, maxBytes));
    return OrvCp932ToUtf8(bytes);
}
