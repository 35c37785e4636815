#include "util/OrvLineArray.h"

#include <new>
#include <stdexcept>

#include "util/Exception.h"
#include "util/OrvBuffer.h"
#include "util/OrvException.h"

namespace {

constexpr char kCr = 0x0D;
constexpr char kLf = 0x0A;
constexpr char kSub = 0x1A;  // end-of-file mark of old DOS editors
constexpr int kLoadGrowBy = 1024;
// Far more than any file the program imports holds (a code list has thousands of lines, a text
// export of a million QSOs a million), and 128 MB of line entries at the most: a small
// compressed file can unfold into hundreds of millions of empty lines.
constexpr std::size_t kMostLines = std::size_t{1} << 24;

// Puts the caller's growth step back however loading ends.
class CGrowByRestorer {
public:
    CGrowByRestorer(COrvLineArray& lines, int growBy) : m_lines(lines), m_saved(lines.GetGrowBy()) {
        m_lines.SetGrowBy(growBy);
    }
    ~CGrowByRestorer() { m_lines.SetGrowBy(m_saved); }
    CGrowByRestorer(const CGrowByRestorer&) = delete;
    CGrowByRestorer& operator=(const CGrowByRestorer&) = delete;

private:
    COrvLineArray& m_lines;
    int m_saved;
};

}  // namespace

void COrvLineArray::Load(const std::string& path, COrvBuffer& buffer) {
    // The old entries point into the buffer, which loading frees or overwrites.
    m_lines.clear();

    buffer.LoadTextFile(path);
    COrvBuffer text;
    try {
        if (buffer.DecompressText(text, true) == 0) buffer.MoveFrom(text);
    } catch (const COrvException& e) {
        throw COrvException("%s\n%s", path, e.ErrorMessage());
    }

    CGrowByRestorer growBy(*this, kLoadGrowBy);
    char* const data = reinterpret_cast<char*>(buffer.GetData());
    const std::uint32_t length = buffer.GetLength();
    // Calls f(start, end) for every line; end is the first byte of its line end, or length.
    auto forEachLine = [data, length](auto&& f) {
        std::uint32_t start = 0;
        std::uint32_t i = 0;
        while (i < length) {
            const char c = data[i];
            if (c != kCr && c != kLf && c != kSub) {
                ++i;
                continue;
            }
            const std::uint32_t end = i;
            i += (c == kCr && i + 1 < length && data[i + 1] == kLf) ? 2 : 1;
            f(start, end);
            start = i;
        }
        // The zero byte stored after the data ends the last line.
        if (start < length) f(start, length);
    };

    // Counted first and reserved in whole growth steps at once: growing step by step copies
    // the array again for every 1024 lines, which takes seconds for a million-line file.
    std::size_t count = 0;
    forEachLine([&count](std::uint32_t, std::uint32_t) { ++count; });
    if (count > kMostLines) throw COrvException("%s\n行数が多すぎます｡", path);
    try {
        const auto step = static_cast<std::size_t>(m_growBy);
        m_lines.reserve((count + step - 1) / step * step);
    } catch (const std::bad_alloc&) {
        throw CMemoryException();
    } catch (const std::length_error&) {
        throw CMemoryException();
    }
    forEachLine([this, data](std::uint32_t start, std::uint32_t end) {
        data[end] = '\0';
        m_lines.push_back(data + start);
    });
}
