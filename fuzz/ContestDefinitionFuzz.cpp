// Feeds the input to the contest definition reader as a file of the program folder, and each
// definition it reads to the exchange reader and the score, as contest mode uses them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "contest/ContestDefinition.h"
#include "contest/ContestLog.h"
#include "util/OrvException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CContestDefinition def;
    try {
        def = ReadContestDefinition(text, "FUZZ.kcd");
    } catch (const COrvException& e) {
        // A broken definition names its file.
        fuzz::Check(e.ErrorMessage().find("FUZZ.kcd") != std::string::npos, "a message",
                    "it does not name the file");
        return 0;
    }
    fuzz::Check(!def.name.empty() && !def.bands.empty() && !def.received.empty(), "a definition",
                "one read without what it must have");
    CContestLog log(def);
    // The input's own lines as exchanges and frequencies, on every band of the definition.
    std::size_t start = 0;
    int lines = 0;
    while (start < text.size() && lines < 64) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        const CExchangeReading reading = ReadExchange(def, def.received, line);
        if (reading.error.empty())
            fuzz::Check(reading.values.size() == def.received.size(), "ReadExchange",
                        "a value per item");
        CContestQso qso;
        qso.date = COrvDateTime(2027, 4, 24, 21, lines % 60, 0);
        qso.call = std::string(line.substr(0, 12));
        qso.freq = "7.080";
        qso.mode = def.modeGroups.empty() ? "" : def.modeGroups.front().modes.front();
        qso.received = std::string(line.substr(0, 16));
        log.Add(qso);
        log.Check(qso.call, qso.freq, qso.mode, qso.received);
        start = end + 1;
        ++lines;
    }
    fuzz::Check(log.QsoCount() <= static_cast<int>(log.Qsos().size()), "the score",
                "more QSOs counted than logged");
    fuzz::Check(log.Score() >= 0, "the score", "below zero");
    return 0;
}
