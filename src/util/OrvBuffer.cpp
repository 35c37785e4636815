#include "util/OrvBuffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

#include "util/Exception.h"
#include "util/OrvException.h"

namespace {

constexpr unsigned char kPvroMagic[4] = {'P', 'V', 'R', 'O'};
constexpr std::uint32_t kPvroHeaderLength = 8;
// The most output one stream byte can stand for: a three-byte long copy gives 265 bytes.
constexpr std::uint64_t kBestRatioOutput = 265;
constexpr std::uint64_t kBestRatioInput = 3;
// The line array stores a zero byte after the text, so the length plus one must still count.
constexpr std::uint32_t kMaxDeclaredLength = std::numeric_limits<std::uint32_t>::max() - 1;
// One read call is limited to what ssize_t can answer; glibc caps it near 2 GiB anyway.
constexpr std::size_t kMaxReadChunk = std::size_t{1} << 30;

[[noreturn]] void ThrowCorrupt() { throw COrvException("%s", "圧縮されたファイルが壊れています｡"); }

CFileException::Cause OpenErrorCause(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
            return CFileException::fileNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
            return CFileException::accessDenied;
        default:
            return CFileException::generic;
    }
}

class CFileDescriptor {
public:
    explicit CFileDescriptor(int fd) : m_fd(fd) {}
    ~CFileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

COrvBuffer::~COrvBuffer() { delete[] m_data; }

void COrvBuffer::Init(std::uint32_t granularity) {
    m_length = 0;
    m_capacity = 0;
    m_granularity = granularity;
    m_data = nullptr;
}

void COrvBuffer::Free() {
    delete[] m_data;
    m_data = nullptr;
    m_length = 0;
    m_capacity = 0;
}

void COrvBuffer::SetLength(std::uint32_t n) {
    if (m_capacity < n) {
        Free();
        const std::uint64_t granularity = std::max<std::uint32_t>(m_granularity, 1);
        std::uint64_t capacity = (std::uint64_t{n} + granularity - 1) / granularity * granularity;
        // Near 4 GiB the rounded size no longer fits the 32-bit capacity; n itself always does.
        if (capacity > std::numeric_limits<std::uint32_t>::max()) capacity = n;
        m_data = new (std::nothrow) unsigned char[capacity];
        if (m_data == nullptr) throw CMemoryException();
        m_capacity = static_cast<std::uint32_t>(capacity);
    }
    m_length = n;
}

void COrvBuffer::TakeFrom(COrvBuffer& other) {
    if (&other == this) return;
    Free();
    m_length = other.m_length;
    m_capacity = other.m_capacity;
    m_data = other.m_data;
}

void COrvBuffer::MoveFrom(COrvBuffer& other) {
    if (&other == this) return;
    TakeFrom(other);
    other.Init(256);
}

void COrvBuffer::LoadFile(const std::string& path) { LoadFileWithSlack(path, 0); }

void COrvBuffer::LoadTextFile(const std::string& path) { LoadFileWithSlack(path, 1); }

// The file is not locked against writers: POSIX has no sharing mode that denies them, and an
// advisory lock would only hold off programs that ask for one.
void COrvBuffer::LoadFileWithSlack(const std::string& path, std::uint32_t slack) {
    CFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        const int error = errno;
        throw CFileException(OpenErrorCause(error), path, error);
    }
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) {
        const int error = errno;
        throw CFileException(CFileException::readError, path, error);
    }
    if (S_ISDIR(status.st_mode)) throw CFileException(CFileException::accessDenied, path, EISDIR);
    const auto fileSize = static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0));
    if (fileSize > std::uint64_t{std::numeric_limits<std::uint32_t>::max()} - slack) {
        throw CFileException(CFileException::tooLarge, path);
    }
    const auto size = static_cast<std::uint32_t>(fileSize);

    SetLength(size + slack);
    std::uint32_t done = 0;
    while (done < size) {
        const std::size_t chunk = std::min<std::size_t>(size - done, kMaxReadChunk);
        const ssize_t got = ::read(file.Get(), m_data + done, chunk);
        if (got < 0) {
            const int error = errno;
            if (error == EINTR) continue;
            m_length = 0;
            throw CFileException(CFileException::readError, path, error);
        }
        if (got == 0) {
            // The file became shorter while it was read.
            m_length = 0;
            throw CFileException(CFileException::readError, path);
        }
        done += static_cast<std::uint32_t>(got);
    }
    if (slack != 0) m_data[size] = 0;
    m_length = size;
}

int COrvBuffer::Decompress(COrvBuffer& output) const { return DecompressText(output, false); }

int COrvBuffer::DecompressText(COrvBuffer& output, bool terminate) const {
    if (m_length < sizeof kPvroMagic || std::memcmp(m_data, kPvroMagic, sizeof kPvroMagic) != 0) {
        return 1;
    }
    if (m_length < kPvroHeaderLength) ThrowCorrupt();
    const std::uint32_t declared = std::uint32_t{m_data[4]} | std::uint32_t{m_data[5]} << 8 |
                                   std::uint32_t{m_data[6]} << 16 | std::uint32_t{m_data[7]} << 24;
    // Refuse a length no stream of this size can produce before allocating anything for it.
    const std::uint64_t streamLength = m_length - kPvroHeaderLength;
    const std::uint64_t reachable =
        (streamLength * kBestRatioOutput + kBestRatioInput - 1) / kBestRatioInput;
    if (declared > reachable || declared > kMaxDeclaredLength) ThrowCorrupt();

    if (&output == this) {
        // The output's allocation is the input: decode aside, then hand the result over.
        COrvBuffer decoded;
        decoded.Init(output.m_granularity);
        DecodeStream(decoded, declared, terminate);
        output.MoveFrom(decoded);
    } else {
        DecodeStream(output, declared, terminate);
    }
    return 0;
}

void COrvBuffer::DecodeStream(COrvBuffer& output, std::uint32_t declared, bool terminate) const {
    output.SetLength(declared + (terminate ? 1 : 0));
    output.m_length = declared;
    unsigned char* const out = output.m_data;
    if (terminate) out[declared] = 0;

    const unsigned char* const in = m_data + kPvroHeaderLength;
    const std::uint32_t inLength = m_length - kPvroHeaderLength;
    try {
        std::uint32_t i = 0;
        std::uint32_t pos = 0;
        for (;;) {
            if (i >= inLength) ThrowCorrupt();  // no end byte
            const unsigned c = in[i++];
            if (c == 0) break;
            if (c < 0x80) {
                if (inLength - i < c || declared - pos < c) ThrowCorrupt();
                std::memcpy(out + pos, in + i, c);
                i += c;
                pos += c;
                continue;
            }
            if (i >= inLength) ThrowCorrupt();
            const std::uint32_t offset = (c & 0x0Fu) << 8 | in[i++];
            std::uint32_t length = ((c >> 4) & 7u) + 2;
            if (length == 2) {
                if (i >= inLength) ThrowCorrupt();
                length = std::uint32_t{in[i++]} + 10;
            }
            if (offset == 0 || offset > pos || declared - pos < length) ThrowCorrupt();
            // Byte by byte: source and destination overlap when the offset is below the length.
            const unsigned char* from = out + (pos - offset);
            unsigned char* to = out + pos;
            for (std::uint32_t k = 0; k < length; ++k) to[k] = from[k];
            pos += length;
        }
        // Fewer bytes than declared would leave the rest of the text uninitialised.
        if (pos != declared) ThrowCorrupt();
    } catch (...) {
        output.m_length = 0;
        throw;
    }
}
