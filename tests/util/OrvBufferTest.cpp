#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/TempDir.h"
#include "util/Exception.h"
#include "util/OrvBuffer.h"
#include "util/OrvException.h"
#include "util/OrvLineArray.h"

namespace {

using namespace std::string_literals;

const std::string kCorruptMessage = "圧縮されたファイルが壊れています｡";

std::string Le32(std::uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    return bytes;
}

std::string Pvro(std::uint32_t declared, std::string_view stream) {
    return "PVRO" + Le32(declared) + std::string(stream);
}

// A PVRO file from the declared length and the stream's bytes ('a' for a literal byte).
std::string PvroBytes(std::uint32_t declared, std::initializer_list<int> stream) {
    std::string bytes;
    for (const int b : stream) bytes += static_cast<char>(b);
    return Pvro(declared, bytes);
}

// A small greedy encoder: longest match within the window, literal runs of up to 127 bytes.
std::string Compress(std::string_view text) {
    std::string stream;
    std::string literal;
    auto flush = [&] {
        for (std::size_t at = 0; at < literal.size(); at += 127) {
            const std::size_t n = std::min<std::size_t>(127, literal.size() - at);
            stream += static_cast<char>(n);
            stream.append(literal, at, n);
        }
        literal.clear();
    };
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t bestLength = 0;
        std::size_t bestOffset = 0;
        for (std::size_t offset = 1; offset <= std::min<std::size_t>(pos, 4095); ++offset) {
            std::size_t length = 0;
            while (length < 265 && pos + length < text.size() &&
                   text[pos + length] == text[pos + length - offset]) {
                ++length;
            }
            if (length > bestLength) {
                bestLength = length;
                bestOffset = offset;
            }
        }
        if (bestLength < 3) {
            literal += text[pos++];
            continue;
        }
        flush();
        const auto high = static_cast<unsigned>(bestOffset >> 8);
        if (bestLength <= 9) {
            stream += static_cast<char>(0x80u | static_cast<unsigned>(bestLength - 2) << 4 | high);
            stream += static_cast<char>(bestOffset & 0xFF);
        } else {
            stream += static_cast<char>(0x80u | high);
            stream += static_cast<char>(bestOffset & 0xFF);
            stream += static_cast<char>(bestLength - 10);
        }
        pos += bestLength;
    }
    flush();
    stream += '\0';
    return Pvro(static_cast<std::uint32_t>(text.size()), stream);
}

void Fill(COrvBuffer& buffer, std::string_view bytes) {
    buffer.SetLength(static_cast<std::uint32_t>(bytes.size()));
    if (!bytes.empty()) std::memcpy(buffer.GetData(), bytes.data(), bytes.size());
}

// Into a fresh buffer with no spare capacity, so that the sanitizer sees any access past the
// length.
void FillExact(COrvBuffer& buffer, std::string_view bytes) {
    buffer.Init(1);
    Fill(buffer, bytes);
}

std::string Contents(const COrvBuffer& buffer) {
    if (buffer.GetLength() == 0) return {};
    return {reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength()};
}

// A case's sentence as a test name.
constexpr auto CaseName = [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
};

std::vector<std::string> Lines(const COrvLineArray& lines) {
    std::vector<std::string> result;
    for (int i = 0; i < lines.GetSize(); ++i) result.emplace_back(lines.Line(i));
    return result;
}

// ---- COrvBuffer: allocation --------------------------------------------------------------

TEST(OrvBuffer, StartsEmptyWithGranularity256) {
    COrvBuffer buffer;
    EXPECT_EQ(buffer.GetLength(), 0u);
    EXPECT_EQ(buffer.GetCapacity(), 0u);
    EXPECT_EQ(buffer.GetGranularity(), 256u);
    EXPECT_EQ(buffer.GetData(), nullptr);
}

TEST(OrvBuffer, SetLengthAllocatesWholeMultiplesOfTheGranularity) {
    struct Case {
        const char* name;
        std::uint32_t granularity;
        std::uint32_t length;
        std::uint32_t capacity;
    };
    const Case cases[] = {
        {"one byte takes one step", 256, 1, 256},
        {"exactly one step", 256, 256, 256},
        {"one byte over a step", 256, 257, 512},
        {"odd granularity", 100, 250, 300},
        {"granularity one", 1, 7, 7},
        {"zero allocates nothing", 256, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COrvBuffer buffer;
        buffer.Init(c.granularity);
        buffer.SetLength(c.length);
        EXPECT_EQ(buffer.GetLength(), c.length);
        EXPECT_EQ(buffer.GetCapacity(), c.capacity);
        EXPECT_EQ(buffer.GetGranularity(), c.granularity);
        EXPECT_EQ(buffer.GetData() == nullptr, c.capacity == 0);
    }
}

TEST(OrvBuffer, SetLengthThatFitsKeepsTheAllocationAndTheBytes) {
    COrvBuffer buffer;
    Fill(buffer, "0123456789");
    unsigned char* const data = buffer.GetData();

    buffer.SetLength(200);
    EXPECT_EQ(buffer.GetData(), data);
    EXPECT_EQ(buffer.GetCapacity(), 256u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.GetData()), 10), "0123456789");

    buffer.SetLength(4);
    EXPECT_EQ(buffer.GetData(), data);
    EXPECT_EQ(Contents(buffer), "0123");
}

TEST(OrvBuffer, SetLengthBeyondTheCapacityAllocatesAfresh) {
    COrvBuffer buffer;
    Fill(buffer, "abc");
    buffer.SetLength(300);
    EXPECT_EQ(buffer.GetLength(), 300u);
    EXPECT_EQ(buffer.GetCapacity(), 512u);
    ASSERT_NE(buffer.GetData(), nullptr);
    // The whole new allocation is usable (AddressSanitizer watches the last byte).
    buffer.GetData()[511] = 1;
}

TEST(OrvBuffer, FreeEmptiesButKeepsTheGranularity) {
    COrvBuffer buffer;
    buffer.Init(64);
    buffer.SetLength(10);
    buffer.Free();
    EXPECT_EQ(buffer.GetLength(), 0u);
    EXPECT_EQ(buffer.GetCapacity(), 0u);
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetGranularity(), 64u);
}

TEST(OrvBuffer, MoveFromLeavesExactlyOneOwner) {
    COrvBuffer source;
    source.Init(16);
    Fill(source, "hello");
    unsigned char* const data = source.GetData();

    COrvBuffer target;
    Fill(target, "old contents");
    target.MoveFrom(source);

    EXPECT_EQ(target.GetData(), data);
    EXPECT_EQ(target.GetLength(), 5u);
    EXPECT_EQ(target.GetCapacity(), 16u);
    EXPECT_EQ(target.GetGranularity(), 256u);  // the target keeps its own
    EXPECT_EQ(Contents(target), "hello");

    EXPECT_EQ(source.GetData(), nullptr);
    EXPECT_EQ(source.GetLength(), 0u);
    EXPECT_EQ(source.GetCapacity(), 0u);
    EXPECT_EQ(source.GetGranularity(), 256u);
}

TEST(OrvBuffer, TakeFromThenInitHandsTheDataOver) {
    COrvBuffer source;
    Fill(source, "data");
    unsigned char* const data = source.GetData();
    COrvBuffer target;
    target.TakeFrom(source);
    EXPECT_EQ(source.GetData(), data);  // TakeFrom alone leaves the pointer behind
    source.Init(32);

    EXPECT_EQ(target.GetData(), data);
    EXPECT_EQ(Contents(target), "data");
    EXPECT_EQ(source.GetData(), nullptr);
    EXPECT_EQ(source.GetGranularity(), 32u);
}

TEST(OrvBuffer, MoveFromItselfChangesNothing) {
    COrvBuffer buffer;
    Fill(buffer, "same");
    buffer.MoveFrom(buffer);
    EXPECT_EQ(Contents(buffer), "same");
}

// ---- COrvBuffer: loading files -------------------------------------------------------------

class OrvBufferFile : public ::testing::Test {
protected:
    CTempDir dir;
};

TEST_F(OrvBufferFile, LoadFileReadsEveryByte) {
    std::string bytes;
    for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 7 % 256);
    dir.WriteBytes("data.bin", bytes);

    COrvBuffer buffer;
    buffer.LoadFile(dir.File("data.bin"));
    EXPECT_EQ(Contents(buffer), bytes);
    EXPECT_EQ(buffer.GetCapacity(), 70144u);  // 274 steps of 256
}

TEST_F(OrvBufferFile, LoadTextFileStoresAZeroAfterTheData) {
    const std::string bytes(256, 'x');  // the zero needs a second step
    dir.WriteBytes("text.txt", bytes);

    COrvBuffer buffer;
    buffer.LoadTextFile(dir.File("text.txt"));
    EXPECT_EQ(Contents(buffer), bytes);
    EXPECT_EQ(buffer.GetCapacity(), 512u);
    EXPECT_EQ(buffer.GetData()[256], 0);
}

TEST_F(OrvBufferFile, EmptyFiles) {
    dir.WriteBytes("empty", "");
    COrvBuffer binary;
    binary.LoadFile(dir.File("empty"));
    EXPECT_EQ(binary.GetLength(), 0u);

    COrvBuffer text;
    text.LoadTextFile(dir.File("empty"));
    EXPECT_EQ(text.GetLength(), 0u);
    ASSERT_NE(text.GetData(), nullptr);
    EXPECT_EQ(text.GetData()[0], 0);
}

TEST_F(OrvBufferFile, ReloadingReplacesTheContents) {
    dir.WriteBytes("long", std::string(1000, 'a'));
    dir.WriteBytes("short", "bc");
    COrvBuffer buffer;
    buffer.LoadTextFile(dir.File("long"));
    buffer.LoadTextFile(dir.File("short"));
    EXPECT_EQ(Contents(buffer), "bc");
    EXPECT_EQ(buffer.GetData()[2], 0);
}

TEST_F(OrvBufferFile, FilesThatCannotBeReadThrowTheFileException) {
    dir.WriteBytes("plain", "x");
    ::mkdir(dir.File("folder").c_str(), 0755);
    struct Case {
        const char* name;
        std::string path;
        CFileException::Cause cause;
    };
    const Case cases[] = {
        {"missing file", dir.File("missing.txt"), CFileException::fileNotFound},
        {"missing folder", dir.File("nowhere/file.txt"), CFileException::fileNotFound},
        {"a file used as a folder", dir.File("plain/file.txt"), CFileException::fileNotFound},
        {"a folder", dir.File("folder"), CFileException::accessDenied},
        {"Japanese name", dir.File("ない.TXT"), CFileException::fileNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COrvBuffer buffer;
        try {
            buffer.LoadFile(c.path);
            ADD_FAILURE() << "no exception";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, c.cause);
            EXPECT_EQ(e.m_strFileName, c.path);
        }
    }
}

TEST_F(OrvBufferFile, UnreadableFileIsAccessDenied) {
    dir.WriteBytes("secret", "x");
    ::chmod(dir.File("secret").c_str(), 0);
    if (::access(dir.File("secret").c_str(), R_OK) == 0) {
        GTEST_SKIP() << "running with the right to read any file";
    }
    COrvBuffer buffer;
    try {
        buffer.LoadFile(dir.File("secret"));
        ADD_FAILURE() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::accessDenied);
    }
}

// A sparse file reaches the 32-bit limit without using the disk; it is refused before any
// allocation or read.
TEST_F(OrvBufferFile, FilesBeyondTheLengthLimitAreTooLarge) {
    struct Case {
        const char* name;
        off_t size;
        bool text;
    };
    const Case cases[] = {
        {"4 GiB", off_t{1} << 32, false},
        {"4 GiB text", off_t{1} << 32, true},
        {"text without room for its zero byte", off_t{0xFFFFFFFF}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("huge");
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const int truncated = ::ftruncate(fd, c.size);
        ::close(fd);
        if (truncated != 0) GTEST_SKIP() << "the file system has no sparse files of this size";

        COrvBuffer buffer;
        try {
            if (c.text) {
                buffer.LoadTextFile(path);
            } else {
                buffer.LoadFile(path);
            }
            ADD_FAILURE() << "no exception";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, CFileException::tooLarge);
        }
        EXPECT_EQ(buffer.GetCapacity(), 0u);
    }
}

// ---- PVRO decoding -------------------------------------------------------------------------

struct DecodeCase {
    const char* name;
    std::string file;
    std::string expected;
};

std::string Literal300() {
    std::string text;
    for (int i = 0; i < 300; ++i) text += static_cast<char>('A' + i % 26);
    return text;
}

std::vector<DecodeCase> DecodeCases() {
    const std::string literal300 = Literal300();
    std::string ab11;
    for (int i = 0; i < 11; ++i) ab11 += "ab";
    return {
        {"literal run and short copy", PvroBytes(6, {0x03, 'a', 'b', 'c', 0x90, 0x03, 0x00}),
         "abcabc"},
        {"offset 1 repeats the last byte", PvroBytes(6, {0x01, 'a', 0xB0, 0x01, 0x00}), "aaaaaa"},
        {"long copy adds 10 to its third byte",
         PvroBytes(22, {0x02, 'a', 'b', 0x80, 0x02, 0x0A, 0x00}), ab11},
        {"longest copy is 265 bytes", PvroBytes(266, {0x01, 'x', 0x80, 0x01, 0xFF, 0x00}),
         std::string(266, 'x')},
        {"offset above 255 uses the control byte's low bits",
         Pvro(303, "\x7F" + literal300.substr(0, 127) + "\x7F" + literal300.substr(127, 127) +
                       "\x2E" + literal300.substr(254) + "\x91\x2C" + std::string(1, '\0')),
         literal300 + literal300.substr(0, 3)},
        {"bytes after the end byte are ignored", PvroBytes(1, {0x01, 'A', 0x00, 0xFF, 0xFF}), "A"},
        {"empty text", PvroBytes(0, {0x00}), ""},
    };
}

class OrvDecompress : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(OrvDecompress, DecodesTheStream) {
    const DecodeCase& c = GetParam();
    COrvBuffer input;
    FillExact(input, c.file);
    COrvBuffer output;
    output.Init(1);
    ASSERT_EQ(input.Decompress(output), 0);
    EXPECT_EQ(Contents(output), c.expected);
    EXPECT_EQ(output.GetLength(), c.expected.size());
    EXPECT_EQ(Contents(input), c.file);  // the input stays as it was
}

INSTANTIATE_TEST_SUITE_P(Streams, OrvDecompress, ::testing::ValuesIn(DecodeCases()), CaseName);

TEST(OrvDecompressOutput, FittingOutputKeepsItsAllocation) {
    COrvBuffer input;
    FillExact(input, PvroBytes(6, {0x03, 'a', 'b', 'c', 0x90, 0x03, 0x00}));
    COrvBuffer output;
    output.Init(1);
    output.SetLength(1000);
    unsigned char* const data = output.GetData();
    ASSERT_EQ(input.Decompress(output), 0);
    EXPECT_EQ(output.GetData(), data);
    EXPECT_EQ(Contents(output), "abcabc");
}

TEST(OrvDecompressOutput, ABufferCanDecompressIntoItself) {
    COrvBuffer buffer;
    Fill(buffer, PvroBytes(6, {0x03, 'a', 'b', 'c', 0x90, 0x03, 0x00}));
    ASSERT_EQ(buffer.Decompress(buffer), 0);
    EXPECT_EQ(Contents(buffer), "abcabc");
}

TEST(OrvDecompressOutput, OtherDataIsLeftAlone) {
    const std::string cases[] = {
        "", "P", "PVR", "PVRX\x06\x00\x00\x00"s, "pvro\x06\x00\x00\x00\x00"s, "plain text\r\n"};
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes);
        COrvBuffer input;
        FillExact(input, bytes);
        COrvBuffer output;
        output.Init(1);
        Fill(output, "unchanged");
        unsigned char* const data = output.GetData();
        EXPECT_EQ(input.Decompress(output), 1);
        EXPECT_EQ(output.GetData(), data);
        EXPECT_EQ(Contents(output), "unchanged");
        EXPECT_EQ(Contents(input), bytes);
    }
}

TEST(OrvDecompressOutput, RoundTripsEncodedText) {
    std::mt19937 random(20240601);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Few distinct bytes make long matches; the lengths cross the 4095-byte window.
        const int alphabet = 1 + round % 8;
        const std::size_t length = random() % 6000;
        std::string text;
        for (std::size_t i = 0; i < length; ++i) {
            text += static_cast<char>('a' + static_cast<int>(random() % alphabet));
        }
        COrvBuffer input;
        FillExact(input, Compress(text));
        COrvBuffer output;
        output.Init(1);
        ASSERT_EQ(input.Decompress(output), 0);
        EXPECT_EQ(Contents(output), text);
    }
}

struct CorruptCase {
    const char* name;
    std::string file;
};

std::vector<CorruptCase> CorruptCases() {
    return {
        {"header shorter than 8 bytes", "PVRO\x01\x00\x00"s},
        {"copy offset 0", PvroBytes(4, {0x01, 'a', 0x90, 0x00, 0x00})},
        {"copy reaching before the start", PvroBytes(4, {0x01, 'a', 0x90, 0x02, 0x00})},
        {"copy from an empty output", PvroBytes(3, {0x90, 0x01, 0x00})},
        {"long copy reaching before the start", PvroBytes(20, {0x01, 'a', 0x8F, 0xFF, 0x00, 0x00})},
        {"literal run past the declared length", PvroBytes(2, {0x03, 'a', 'b', 'c', 0x00})},
        {"copy past the declared length", PvroBytes(4, {0x01, 'a', 0xB0, 0x01, 0x00})},
        {"long copy past the declared length", PvroBytes(10, {0x01, 'a', 0x80, 0x01, 0x00, 0x00})},
        {"literal run cut off by the end of the file", PvroBytes(5, {0x05, 'a', 'b'})},
        {"copy token cut off after its control byte", PvroBytes(4, {0x01, 'a', 0x90})},
        {"long copy token cut off before its length", PvroBytes(20, {0x01, 'a', 0x80, 0x01})},
        {"no end byte", PvroBytes(1, {0x01, 'a'})},
        {"no stream at all", PvroBytes(0, {})},
        {"stream ends short of the declared length", PvroBytes(5, {0x01, 'a', 0x00})},
        {"absurd declared length", PvroBytes(0xFFFFFFF0, {0x00})},
        {"largest declared length", PvroBytes(0xFFFFFFFF, {0x01, 'a', 0x00})},
    };
}

class OrvDecompressCorrupt : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(OrvDecompressCorrupt, ThrowsAndLeavesNoText) {
    COrvBuffer input;
    FillExact(input, GetParam().file);
    COrvBuffer output;
    output.Init(1);
    try {
        input.Decompress(output);
        ADD_FAILURE() << "no exception";
    } catch (const COrvException& e) {
        EXPECT_EQ(e.ErrorMessage(), kCorruptMessage);
    }
    EXPECT_EQ(output.GetLength(), 0u);
    EXPECT_EQ(Contents(input), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(Streams, OrvDecompressCorrupt, ::testing::ValuesIn(CorruptCases()),
                         CaseName);

// A stream of n bytes gives at most ceil(n * 265 / 3) bytes; a longer declared length is
// refused before the output is touched, a length at the bound gets as far as decoding.
TEST(OrvDecompressBound, UnreachableLengthIsRefusedBeforeAllocating) {
    struct Case {
        const char* name;
        std::uint32_t streamLength;
        std::uint32_t declared;
        bool refusedBeforeAllocating;
    };
    const Case cases[] = {
        {"3 bytes, 265 declared", 3, 265, false},
        {"3 bytes, 266 declared", 3, 266, true},
        {"4 bytes, 354 declared", 4, 354, false},
        {"4 bytes, 355 declared", 4, 355, true},
        // Long enough for any 32-bit length by ratio; only the zero byte's room limits it.
        {"all 32 bits declared", 48623300, 0xFFFFFFFF, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COrvBuffer input;
        input.SetLength(8 + c.streamLength);
        std::memcpy(input.GetData(), Pvro(c.declared, "").data(), 8);
        std::memset(input.GetData() + 8, 0, c.streamLength);  // an end byte at once: too short

        COrvBuffer output;
        output.Init(16);
        output.SetLength(1);
        unsigned char* const data = output.GetData();
        EXPECT_THROW(input.Decompress(output), COrvException);
        EXPECT_EQ(output.GetData() == data && output.GetLength() == 1, c.refusedBeforeAllocating);
    }
}

// Random and mutated streams only ever decode or throw the corrupt-file exception; the
// sanitizer run catches any access outside the buffers.
TEST(OrvDecompressRobustness, RandomAndMutatedStreams) {
    std::mt19937 random(19730405);
    std::vector<std::string> seeds;
    for (const DecodeCase& c : DecodeCases()) seeds.push_back(c.file);
    seeds.push_back(Compress("CQ CQ CQ DE JA1ABC JA1ABC JA1ABC K\r\nCQ CQ DE JA1ABC K\r\n"));

    int decoded = 0;
    int refused = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string file;
        if (round % 2 == 0) {
            const std::size_t length = random() % 40;
            std::string stream;
            for (std::size_t i = 0; i < length; ++i) stream += static_cast<char>(random());
            file = Pvro(static_cast<std::uint32_t>(random() % 400), stream);
        } else {
            file = seeds[random() % seeds.size()];
            const int edits = 1 + static_cast<int>(random() % 4);
            for (int e = 0; e < edits; ++e) {
                const std::size_t at = 8 + random() % (file.size() - 8);
                switch (random() % 3) {
                    case 0:
                        file[at] = static_cast<char>(random());
                        break;
                    case 1:
                        file.resize(at);
                        break;
                    default:
                        file.insert(at, 1, static_cast<char>(random()));
                        break;
                }
                if (file.size() <= 8) break;
            }
        }
        COrvBuffer input;
        FillExact(input, file);
        COrvBuffer output;
        output.Init(1);
        try {
            const int answer = input.Decompress(output);
            ASSERT_EQ(answer, 0);
            ++decoded;
        } catch (const COrvException& e) {
            ASSERT_EQ(e.ErrorMessage(), kCorruptMessage);
            ASSERT_EQ(output.GetLength(), 0u);
            ++refused;
        }
    }
    // Both outcomes occur, so the streams really reach the decoder's checks.
    EXPECT_GT(decoded, 0);
    EXPECT_GT(refused, 0);
}

// ---- COrvLineArray -------------------------------------------------------------------------

struct SplitCase {
    const char* name;
    std::string file;
    std::vector<std::string> lines;
};

std::vector<SplitCase> SplitCases() {
    return {
        {"empty file", "", {}},
        {"one line without an end", "A", {"A"}},
        {"CR LF is one end", "A\r\nB", {"A", "B"}},
        {"LF CR is two ends", "A\n\rB", {"A", "", "B"}},
        {"CR then CR LF", "A\r\r\nB", {"A", "", "B"}},
        {"CR alone", "A\rB", {"A", "B"}},
        {"LF alone", "A\nB", {"A", "B"}},
        {"trailing CR LF adds no empty line", "A\r\nB\r\n", {"A", "B"}},
        {"CR LF SUB ends with an empty line", "A\r\n\x1A", {"A", ""}},
        {"SUB ends a line", "A\x1A\x42", {"A", "B"}},
        {"only an end", "\n", {""}},
        {"empty lines", "\r\n\r\n\n", {"", "", ""}},
        {"final CR", "A\r", {"A"}},
        {"short file", "PV", {"PV"}},
        {"PVR is not the magic", "PVR\nX", {"PVR", "X"}},
        {"PVRX is not the magic", "PVRX\x01\x00\x00\x00\r\nB"s, {"PVRX\x01", "B"}},
        {"CP932 bytes stay as they are",
         "\x93\xfa\x96\x7b\r\n\x95\x5c\x8e\xa6",
         {"\x93\xfa\x96\x7b", "\x95\x5c\x8e\xa6"}},
        {"compressed file",
         Compress("JA1ABC\r\nJA1ABC\r\nJA1XYZ\r\n"),
         {"JA1ABC", "JA1ABC", "JA1XYZ"}},
        // A text of whole allocation steps: the zero byte after it needs its own room.
        {"compressed text filling 256 bytes without an end",
         Compress(std::string(250, 'q') + "\r\nabcd"),
         {std::string(250, 'q'), "abcd"}},
    };
}

class OrvLineArraySplit : public ::testing::TestWithParam<SplitCase> {
protected:
    CTempDir dir;
};

TEST_P(OrvLineArraySplit, SplitsIntoLines) {
    const SplitCase& c = GetParam();
    dir.WriteBytes("file.txt", c.file);
    COrvBuffer buffer;
    COrvLineArray lines;
    lines.Load(dir.File("file.txt"), buffer);
    EXPECT_EQ(Lines(lines), c.lines);

    // Every line lies inside the caller's buffer, which holds the (decoded) text.
    const char* const begin = reinterpret_cast<const char*>(buffer.GetData());
    for (int i = 0; i < lines.GetSize(); ++i) {
        EXPECT_GE(lines[i], begin);
        EXPECT_LE(lines[i] + lines.Line(i).size(), begin + buffer.GetLength());
    }
}

INSTANTIATE_TEST_SUITE_P(Files, OrvLineArraySplit, ::testing::ValuesIn(SplitCases()), CaseName);

class OrvLineArrayLoad : public ::testing::Test {
protected:
    CTempDir dir;
};

TEST_F(OrvLineArrayLoad, CompressedFileIsDecodedIntoTheCallersBuffer) {
    const std::string text = "CODE\r\n100101\r\n100102\r\n";
    dir.WriteBytes("CODE.TXT", Compress(text));
    COrvBuffer buffer;
    COrvLineArray lines;
    lines.Load(dir.File("CODE.TXT"), buffer);
    EXPECT_EQ(buffer.GetLength(), text.size());
    EXPECT_EQ(buffer.GetGranularity(), 256u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.GetData()), buffer.GetLength()),
              std::string("CODE\0\n100101\0\n100102\0\n", text.size()));
    EXPECT_EQ(Lines(lines), (std::vector<std::string>{"CODE", "100101", "100102"}));
}

TEST_F(OrvLineArrayLoad, ManyLinesGrowThroughSeveralSteps) {
    std::string file;
    std::vector<std::string> expected;
    for (int i = 0; i < 5000; ++i) {
        expected.push_back("line " + std::to_string(i));
        file += expected.back() + (i % 3 == 0 ? "\n" : "\r\n");
    }
    dir.WriteBytes("many.txt", file);
    COrvBuffer buffer;
    COrvLineArray lines;
    lines.SetGrowBy(7);
    lines.Load(dir.File("many.txt"), buffer);
    EXPECT_EQ(Lines(lines), expected);
    EXPECT_EQ(lines.GetGrowBy(), 7);
}

TEST_F(OrvLineArrayLoad, ReloadingReplacesTheLines) {
    dir.WriteBytes("one.txt", "a\r\nb\r\nc");
    dir.WriteBytes("two.txt", "x");
    COrvBuffer buffer;
    COrvLineArray lines;
    lines.Load(dir.File("one.txt"), buffer);
    lines.Load(dir.File("two.txt"), buffer);
    EXPECT_EQ(Lines(lines), std::vector<std::string>{"x"});
}

TEST_F(OrvLineArrayLoad, CorruptCompressedFileNamesTheFile) {
    struct Case {
        const char* name;
        std::string file;
    };
    const Case cases[] = {
        {"header cut short", "PVRO\x06"},
        {"stream cut short", PvroBytes(6, {0x03, 'a', 'b', 'c', 0x90})},
        {"absurd length", PvroBytes(0xFFFFFFF0, {0x00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("壊れた.TXT");
        dir.WriteBytes("壊れた.TXT", c.file);
        COrvBuffer buffer;
        COrvLineArray lines;
        try {
            lines.Load(path, buffer);
            ADD_FAILURE() << "no exception";
        } catch (const COrvException& e) {
            EXPECT_EQ(e.ErrorMessage(), path + "\n" + kCorruptMessage);
        }
        EXPECT_EQ(lines.GetSize(), 0);
    }
}

// A small compressed file can unfold into hundreds of millions of empty lines: they are refused
// by their count before an entry is made for any of them (shown here with the unfolded text).
TEST_F(OrvLineArrayLoad, AFileOfMoreLinesThanAnyImportIsRefused) {
    const std::string path = dir.File("CODE.TXT");
    dir.WriteBytes("CODE.TXT", std::string((std::size_t{1} << 24) + 1, '\n'));
    COrvBuffer buffer;
    COrvLineArray lines;
    try {
        lines.Load(path, buffer);
        ADD_FAILURE() << "no exception";
    } catch (const COrvException& e) {
        EXPECT_EQ(e.ErrorMessage(), path + "\n行数が多すぎます｡");
    }
    EXPECT_EQ(lines.GetSize(), 0);
}

TEST_F(OrvLineArrayLoad, MissingFileThrowsAndDropsTheOldLines) {
    dir.WriteBytes("one.txt", "a\r\nb");
    COrvBuffer buffer;
    COrvLineArray lines;
    lines.Load(dir.File("one.txt"), buffer);
    ASSERT_EQ(lines.GetSize(), 2);
    EXPECT_THROW(lines.Load(dir.File("missing.txt"), buffer), CFileException);
    EXPECT_EQ(lines.GetSize(), 0);
}

}  // namespace
