#pragma once

#include <cstdint>
#include <string>

// A growable byte buffer that owns its allocation; importers load whole files into it.
class COrvBuffer {
public:
    COrvBuffer() = default;  // empty, granularity 256
    virtual ~COrvBuffer();
    COrvBuffer(const COrvBuffer&) = delete;
    COrvBuffer& operator=(const COrvBuffer&) = delete;

    // Length 0, capacity 0, no data, the given granularity. Forgets, does not free, a previous
    // allocation: call it only on a buffer whose data another buffer has taken over.
    void Init(std::uint32_t granularity);
    // Frees the data; length 0, capacity 0.
    void Free();
    // When the capacity is below n, frees the old data and allocates a whole multiple of the
    // granularity (the old contents are lost); then length = n. Throws CMemoryException.
    void SetLength(std::uint32_t n);
    // Free, then take over the other's length, capacity and data.
    void TakeFrom(COrvBuffer& other);
    // TakeFrom, then other.Init(256): exactly one buffer owns the data.
    void MoveFrom(COrvBuffer& other);

    // Reads the whole file. Throws CFileException when it cannot be opened or read.
    void LoadFile(const std::string& path);
    // Like LoadFile, with one zero byte stored after the data (not counted in the length).
    void LoadTextFile(const std::string& path);

    // When the data begins with "PVRO": decodes it into output and answers 0. Otherwise answers
    // 1 and changes nothing. A corrupt stream throws COrvException and never reads or writes
    // outside either buffer.
    int Decompress(COrvBuffer& output) const;

    std::uint32_t GetLength() const { return m_length; }
    std::uint32_t GetCapacity() const { return m_capacity; }
    std::uint32_t GetGranularity() const { return m_granularity; }
    unsigned char* GetData() { return m_data; }
    const unsigned char* GetData() const { return m_data; }

private:
    // The line array needs the decoded text followed by a zero byte, allocated only once.
    friend class COrvLineArray;

    void LoadFileWithSlack(const std::string& path, std::uint32_t slack);
    // Decompress; with terminate, a zero byte is stored after the declared length.
    int DecompressText(COrvBuffer& output, bool terminate) const;
    void DecodeStream(COrvBuffer& output, std::uint32_t declared, bool terminate) const;

    std::uint32_t m_length = 0;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_granularity = 256;
    unsigned char* m_data = nullptr;
};
