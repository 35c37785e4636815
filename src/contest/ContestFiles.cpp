#include "contest/ContestFiles.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "util/Exception.h"
#include "util/OrvString.h"
#include "util/OrvText.h"

namespace {

constexpr const char* kCrLf = "\r\n";

// A value inside one tag: on one line, and no angle bracket that would end the tag early.
std::string TagValue(const std::string& text) {
    std::string value;
    for (char c : text) {
        if (c == '\r' || c == '\n')
            value += ' ';
        else if (c == '<')
            value += "＜";
        else if (c == '>')
            value += "＞";
        else
            value += c;
    }
    return value;
}

std::string Tag(const char* name, const std::string& value) {
    return OrvFormat("<%s>%s</%s>", name, TagValue(value), name) + kCrLf;
}

std::string ScoreBandName(const std::string& band) {
    if (!band.empty() && band.back() == 'G') return band + "Hz";
    return band + "MHz";
}

std::string Pad(const std::string& text, std::size_t width) {
    std::string padded = text;
    if (padded.size() < width) padded.append(width - padded.size(), ' ');
    return padded;
}

// The date and time a log sheet gives: the log's own Japan time, or UTC when the contest asks.
COrvDateTime SheetTime(const COrvDateTime& date, bool utc) {
    return utc ? date.AddHours(-COrvDateTime::kJapanHoursFromUtc) : date;
}

}  // namespace

std::string ElogText(const CContestLog& log, const CContestEntrant& entrant) {
    const CContestDefinition& def = log.Definition();
    std::string text;
    text += std::string("<SUMMARYSHEET VERSION=R2.0>") + kCrLf;
    text += Tag("CONTESTNAME", def.name);
    text += Tag("CATEGORYCODE", entrant.categoryCode);
    text += Tag("CATEGORYNAME", entrant.categoryName);
    text += Tag("CALLSIGN", entrant.callsign);
    for (const auto& band : log.Bands())
        text += OrvFormat("<SCORE BAND=%s>%d,%d,%d</SCORE>", ScoreBandName(band.band), band.qsos,
                          band.points, band.multipliers) +
                kCrLf;
    text += OrvFormat("<SCORE BAND=TOTAL>%d,%d,%d</SCORE>", log.QsoCount(), log.TotalPoints(),
                      log.TotalMultipliers()) +
            kCrLf;
    if (entrant.fdCoefficient != 1) text += Tag("FDCOEFF", std::to_string(entrant.fdCoefficient));
    text += Tag("TOTALSCORE", std::to_string(log.Score() * entrant.fdCoefficient));
    text += Tag("ADDRESS", entrant.address);
    text += Tag("TEL", entrant.tel);
    text += Tag("NAME", entrant.name);
    text += Tag("EMAIL", entrant.email);
    text += Tag("LICENSECLASS", entrant.licenseClass);
    text += Tag("POWER", entrant.power);
    text += Tag("POWERTYPE", entrant.powerType);
    text += Tag("OPPLACE", entrant.opPlace);
    text += Tag("POWERSUPPLY", entrant.powerSupply);
    text += Tag("EQUIPMENT", entrant.equipment);
    text += Tag("COMMENTS", entrant.comments);
    text += Tag("REGCLUBNUMBER", entrant.clubNumber);
    text += Tag("OATH", def.oath);
    text += Tag("DATE", entrant.signDate);
    text += Tag("SIGNATURE", entrant.signature);
    text += std::string("</SUMMARYSHEET>") + kCrLf;

    text += std::string("<LOGSHEET TYPE=Korvane>") + kCrLf;
    text += std::string(def.utc ? "DATE (UTC)" : "DATE (JST)") +
            " TIME   BAND MODE  CALLSIGN      SENTNo      RCVDNo      Mlt    Pts" + kCrLf;
    for (const auto& scored : log.Qsos()) {
        const COrvDateTime when = SheetTime(scored.qso.date, def.utc);
        std::string line = when.Format("%Y-%m-%d") + " " + when.Format("%H:%M") + "  ";
        line += Pad(scored.band, 5);
        line += Pad(scored.modeGroup, 6);
        line += Pad(OrvAsciiUpper(scored.qso.call), 14);
        line += Pad(scored.qso.sentRst, 4) + Pad(scored.qso.sent, 8);
        line += Pad(scored.qso.receivedRst, 4) + Pad(OrvAsciiUpper(scored.qso.received), 8);
        line += Pad(scored.newMultiplier ? scored.multiplier : std::string("-"), 7);
        line += std::to_string(scored.points);
        text += line + kCrLf;
    }
    text += std::string("</LOGSHEET>") + kCrLf;
    return text;
}

std::string CabrilloFrequency(const std::string& freq, const std::string& band) {
    static const std::pair<const char*, const char*> kHighBands[] = {
        {"50", "50"},     {"144", "144"},   {"430", "432"}, {"1200", "1.2G"},
        {"2400", "2.3G"}, {"5600", "5.7G"}, {"10G", "10G"}};
    for (const auto& [label, cabrillo] : kHighBands)
        if (band == label) return cabrillo;
    double mhz = 0;
    const char* begin = freq.data();
    while (begin < freq.data() + freq.size() && *begin == ' ') ++begin;
    std::from_chars(begin, freq.data() + freq.size(), mhz);
    return std::to_string(std::llround(mhz * 1000.0));
}

std::string CabrilloMode(const std::string& modeGroup) {
    if (modeGroup == "CW") return "CW";
    if (modeGroup == "SSB" || modeGroup == "AM" || modeGroup == "PH") return "PH";
    if (modeGroup == "FM") return "FM";
    if (modeGroup == "RY" || modeGroup == "RTTY") return "RY";
    return "DG";
}

std::string CabrilloText(const CContestLog& log, const CContestEntrant& entrant,
                         const std::string& createdBy) {
    const CContestDefinition& def = log.Definition();
    std::string text = std::string("START-OF-LOG: 3.0") + kCrLf;
    const auto header = [&text](const char* tag, const std::string& value) {
        std::string line = std::string(tag) + ": ";
        for (char c : value) line += (c == '\r' || c == '\n') ? ' ' : c;
        text += line + kCrLf;
    };
    header("CONTEST", def.cabrilloName.empty() ? def.id : def.cabrilloName);
    header("CALLSIGN", OrvAsciiUpper(entrant.callsign));
    header("CATEGORY-OPERATOR", entrant.cabrilloOperator);
    header("CATEGORY-BAND", entrant.cabrilloBand);
    header("CATEGORY-MODE", entrant.cabrilloMode);
    header("CATEGORY-POWER", entrant.cabrilloPower);
    header("CLAIMED-SCORE", std::to_string(log.Score() * entrant.fdCoefficient));
    header("CREATED-BY", createdBy);
    if (!entrant.name.empty()) header("NAME", entrant.name);
    if (!entrant.address.empty()) header("ADDRESS", entrant.address);
    if (!entrant.email.empty()) header("EMAIL", entrant.email);
    if (!entrant.comments.empty()) header("SOAPBOX", entrant.comments);
    const std::string myCall = OrvAsciiUpper(entrant.callsign);
    for (const auto& scored : log.Qsos()) {
        const COrvDateTime utc = scored.qso.date.AddHours(-COrvDateTime::kJapanHoursFromUtc);
        std::string line = "QSO: ";
        const std::string freq = CabrilloFrequency(scored.qso.freq, scored.band);
        line += std::string(freq.size() < 5 ? 5 - freq.size() : 0, ' ') + freq + " ";
        line += CabrilloMode(scored.modeGroup) + " ";
        line += utc.Format("%Y-%m-%d") + " " + utc.Format("%H%M") + " ";
        line += Pad(myCall, 13) + " " + Pad(scored.qso.sentRst, 3) + " " + Pad(scored.qso.sent, 6) +
                " ";
        line += Pad(OrvAsciiUpper(scored.qso.call), 13) + " " + Pad(scored.qso.receivedRst, 3) +
                " " + OrvAsciiUpper(scored.qso.received);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line + kCrLf;
    }
    text += std::string("END-OF-LOG:") + kCrLf;
    return text;
}

void WriteContestFile(const std::string& path, const std::string& utf8Text) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw CFileException(CFileException::accessDenied, path, errno);
        out << OrvUtf8ToCp932(utf8Text);
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            throw CFileException(CFileException::writeError, path, errno);
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        std::remove(temporary.c_str());
        throw CFileException(CFileException::writeError, path, error);
    }
}
