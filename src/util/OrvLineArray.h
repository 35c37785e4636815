#pragma once

#include <string>
#include <string_view>
#include <vector>

class COrvBuffer;

// The lines of a text file, ended in place inside a buffer the caller owns and keeps alive.
// Entry i points at the first byte of line i; each line is ended by a zero byte written over its
// line end (CR, LF, CR LF or the end-of-file mark SUB) and holds no terminator. The bytes are
// those of the file (CP932); callers convert what they take.
class COrvLineArray {
public:
    // Loads the file into buffer (decompressing a PVRO file) and splits it. Throws
    // CFileException, CMemoryException, or COrvException for a corrupt compressed file.
    void Load(const std::string& path, COrvBuffer& buffer);

    int GetSize() const { return static_cast<int>(m_lines.size()); }
    char* GetAt(int index) const { return m_lines[static_cast<std::size_t>(index)]; }
    char* operator[](int index) const { return GetAt(index); }
    std::string_view Line(int index) const { return GetAt(index); }

    int GetGrowBy() const { return m_growBy; }
    void SetGrowBy(int growBy) { m_growBy = growBy; }

private:
    std::vector<char*> m_lines;
    int m_growBy = 0;
};
