#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "contest/ContestFiles.h"
#include "support/TempDir.h"
#include "util/Exception.h"
#include "util/OrvProfile.h"
#include "util/OrvText.h"

namespace {

CContestDefinition Shipped(const std::string& fileName) {
    for (const auto& shipped : ShippedContests())
        if (fileName == shipped.fileName)
            return ReadContestDefinition(OrvUtf8ToCp932(shipped.text), shipped.fileName);
    throw std::runtime_error("no such shipped contest");
}

CContestQso Qso(COrvDateTime date, const char* call, const char* freq, const char* mode,
                const char* rst, const char* sent, const char* received) {
    CContestQso qso;
    qso.date = date;
    qso.call = call;
    qso.freq = freq;
    qso.mode = mode;
    qso.sentRst = rst;
    qso.receivedRst = rst;
    qso.sent = sent;
    qso.received = received;
    return qso;
}

CContestEntrant Entrant() {
    CContestEntrant entrant;
    entrant.callsign = "JA1ZZZ/1";
    entrant.categoryCode = "XAM";
    entrant.categoryName = "電信電話部門 シングルオペ オールバンド";
    entrant.name = "日本 太郎";
    entrant.address = "〒170-0000 東京都豊島区<1>";
    entrant.tel = "03-0000-0000";
    entrant.email = "ja1zzz@example.jp";
    entrant.licenseClass = "第一級アマチュア無線技士";
    entrant.power = "100";
    entrant.powerType = "定格出力";
    entrant.opPlace = "東京都豊島区";
    entrant.powerSupply = "商用電源";
    entrant.equipment = "IC-7300\n3エレ八木";
    entrant.comments = "楽しかった";
    entrant.clubNumber = "";
    entrant.signature = "日本 太郎";
    entrant.signDate = "2027年5月6日";
    return entrant;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF";
        if (end == std::string::npos) break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// An ALL JA of five QSOs, one of them a duplicate, over two bands.
CContestLog AllJa() {
    CContestLog log(Shipped("ALLJA.kcd"));
    log.Add(Qso(COrvDateTime(2027, 4, 24, 21, 0, 0), "JA1AAA", "7.080", "SSB", "59", "10H", "10H"));
    log.Add(Qso(COrvDateTime(2027, 4, 24, 21, 1, 0), "JA2BBB", "7.010", "CW", "599", "10H", "20m"));
    log.Add(Qso(COrvDateTime(2027, 4, 24, 21, 2, 0), "JA1AAA", "7.085", "SSB", "59", "10H", "10H"));
    log.Add(
        Qso(COrvDateTime(2027, 4, 24, 21, 3, 0), "JA3CCC/3", "21.400", "SSB", "59", "10H", "25L"));
    log.Add(Qso(COrvDateTime(2027, 4, 25, 8, 30, 0), "JA1DDD", "7.090", "SSB", "59", "10H", "10P"));
    return log;
}

TEST(ContestFiles, TheElogFileReadsBackTagByTagAndLineByLineFromCp932) {
    const CContestLog log = AllJa();
    CTempDir dir;
    const std::string path = dir.File("JA1ZZZ.txt");
    WriteContestFile(path, ElogText(log, Entrant()));
    const std::string bytes = dir.ReadBytes("JA1ZZZ.txt");
    EXPECT_EQ(bytes, OrvUtf8ToCp932(OrvCp932ToUtf8(bytes)));
    EXPECT_NE(bytes.find(OrvUtf8ToCp932("日本 太郎")), std::string::npos);  // CP932, not UTF-8
    const auto lines = Lines(OrvCp932ToUtf8(bytes));

    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "<SUMMARYSHEET VERSION=R2.0>");
    std::vector<std::pair<std::string, std::string>> tags;
    std::size_t i = 1;
    for (; i < lines.size() && lines[i] != "</SUMMARYSHEET>"; ++i) {
        const auto& line = lines[i];
        const auto close = line.find('>');
        ASSERT_EQ(line[0], '<') << line;
        const std::string name = line.substr(1, close - 1);
        const std::string end = "</" + name.substr(0, name.find(' ')) + ">";
        ASSERT_EQ(line.substr(line.size() - end.size()), end) << line;
        tags.emplace_back(name, line.substr(close + 1, line.size() - end.size() - close - 1));
    }
    const std::vector<std::pair<std::string, std::string>> expected{
        {"CONTESTNAME", "ALL JAコンテスト"},
        {"CATEGORYCODE", "XAM"},
        {"CATEGORYNAME", "電信電話部門 シングルオペ オールバンド"},
        {"CALLSIGN", "JA1ZZZ/1"},
        {"SCORE BAND=7MHz", "3,3,2"},
        {"SCORE BAND=21MHz", "1,1,1"},
        {"SCORE BAND=TOTAL", "4,4,3"},
        {"TOTALSCORE", "12"},
        {"ADDRESS", "〒170-0000 東京都豊島区＜1＞"},
        {"TEL", "03-0000-0000"},
        {"NAME", "日本 太郎"},
        {"EMAIL", "ja1zzz@example.jp"},
        {"LICENSECLASS", "第一級アマチュア無線技士"},
        {"POWER", "100"},
        {"POWERTYPE", "定格出力"},
        {"OPPLACE", "東京都豊島区"},
        {"POWERSUPPLY", "商用電源"},
        {"EQUIPMENT", "IC-7300 3エレ八木"},
        {"COMMENTS", "楽しかった"},
        {"REGCLUBNUMBER", ""},
        {"OATH",
         "私は、JARL制定のコンテスト規約および電波法令にしたがい運用した結果、ここに提出するサマリ"
         "ー"
         "シートおよびログシートなどが事実と相違ないものであることを、私の名誉において誓います。"},
        {"DATE", "2027年5月6日"},
        {"SIGNATURE", "日本 太郎"},
    };
    EXPECT_EQ(tags, expected);

    ASSERT_LT(i + 2, lines.size());
    EXPECT_EQ(lines[i + 1], "<LOGSHEET TYPE=Korvane>");
    EXPECT_EQ(Words(lines[i + 2]),
              (std::vector<std::string>{"DATE", "(JST)", "TIME", "BAND", "MODE", "CALLSIGN",
                                        "SENTNo", "RCVDNo", "Mlt", "Pts"}));
    std::vector<std::vector<std::string>> rows;
    std::size_t j = i + 3;
    for (; j < lines.size() && lines[j] != "</LOGSHEET>"; ++j) rows.push_back(Words(lines[j]));
    EXPECT_EQ(j, lines.size() - 1);
    const std::vector<std::vector<std::string>> expectedRows{
        {"2027-04-24", "21:00", "7", "SSB", "JA1AAA", "59", "10H", "59", "10H", "10", "1"},
        {"2027-04-24", "21:01", "7", "CW", "JA2BBB", "599", "10H", "599", "20M", "20", "1"},
        {"2027-04-24", "21:02", "7", "SSB", "JA1AAA", "59", "10H", "59", "10H", "-", "0"},
        {"2027-04-24", "21:03", "21", "SSB", "JA3CCC/3", "59", "10H", "59", "25L", "25", "1"},
        {"2027-04-25", "08:30", "7", "SSB", "JA1DDD", "59", "10H", "59", "10P", "-", "1"},
    };
    EXPECT_EQ(rows, expectedRows);
}

TEST(ContestFiles, TheCabrilloFileReadsBackFieldByFieldInUtc) {
    const CContestLog log = AllJa();
    CTempDir dir;
    WriteContestFile(dir.File("JA1ZZZ.cbr"), CabrilloText(log, Entrant(), "Korvane 1.0"));
    const auto lines = Lines(OrvCp932ToUtf8(dir.ReadBytes("JA1ZZZ.cbr")));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "START-OF-LOG: 3.0");
    EXPECT_EQ(lines.back(), "END-OF-LOG:");
    std::map<std::string, std::string> header;
    std::vector<std::vector<std::string>> qsos;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const auto colon = lines[i].find(": ");
        ASSERT_NE(colon, std::string::npos) << lines[i];
        const std::string tag = lines[i].substr(0, colon);
        if (tag == "QSO")
            qsos.push_back(Words(lines[i].substr(colon + 2)));
        else
            header[tag] = lines[i].substr(colon + 2);
    }
    const std::map<std::string, std::string> expectedHeader{
        {"CONTEST", "JARL-ALL-JA"},
        {"CALLSIGN", "JA1ZZZ/1"},
        {"CATEGORY-OPERATOR", "SINGLE-OP"},
        {"CATEGORY-BAND", "ALL"},
        {"CATEGORY-MODE", "MIXED"},
        {"CATEGORY-POWER", "LOW"},
        {"CLAIMED-SCORE", "12"},
        {"CREATED-BY", "Korvane 1.0"},
        {"NAME", "日本 太郎"},
        {"ADDRESS", "〒170-0000 東京都豊島区<1>"},
        {"EMAIL", "ja1zzz@example.jp"},
        {"SOAPBOX", "楽しかった"},
    };
    EXPECT_EQ(header, expectedHeader);
    const std::vector<std::vector<std::string>> expectedQsos{
        {"7080", "PH", "2027-04-24", "1200", "JA1ZZZ/1", "59", "10H", "JA1AAA", "59", "10H"},
        {"7010", "CW", "2027-04-24", "1201", "JA1ZZZ/1", "599", "10H", "JA2BBB", "599", "20M"},
        {"7085", "PH", "2027-04-24", "1202", "JA1ZZZ/1", "59", "10H", "JA1AAA", "59", "10H"},
        {"21400", "PH", "2027-04-24", "1203", "JA1ZZZ/1", "59", "10H", "JA3CCC/3", "59", "25L"},
        {"7090", "PH", "2027-04-24", "2330", "JA1ZZZ/1", "59", "10H", "JA1DDD", "59", "10P"},
    };
    EXPECT_EQ(qsos, expectedQsos);
}

TEST(ContestFiles, HighBandsAreWrittenAsCabrilloNamesThem) {
    struct Case {
        const char* freq;
        const char* band;
        const char* cabrillo;
    };
    for (const auto& c :
         {Case{"1.910", "1.9", "1910"}, Case{"50.250", "50", "50"}, Case{"433.00", "430", "432"},
          Case{"1295.0", "1200", "1.2G"}, Case{"10240", "10G", "10G"}})
        EXPECT_EQ(CabrilloFrequency(c.freq, c.band), c.cabrillo) << c.freq;
}

TEST(ContestFiles, AFailedWriteLeavesTheOldFileWhole) {
    CTempDir dir;
    dir.WriteBytes("old.txt", "old");
    EXPECT_THROW(WriteContestFile(dir.File("missing/new.txt"), "x"), CFileException);
    EXPECT_EQ(dir.ReadBytes("old.txt"), "old");
}

TEST(ContestFiles, TheOperatorsDetailsAreKeptPerContest) {
    CTempDir dir;
    COrvProfile profile(dir.File("log.krv"));
    CContestEntrant allja = Entrant();
    allja.fdCoefficient = 2;
    allja.Save(profile, "ALLJA");
    CContestEntrant fd = Entrant();
    fd.categoryCode = "XMA";
    fd.myNumber = "1001P";
    fd.Save(profile, "FD");
    CContestEntrant back;
    back.Load(profile, "ALLJA");
    EXPECT_EQ(back.categoryCode, "XAM");
    EXPECT_EQ(back.fdCoefficient, 2);
    EXPECT_EQ(back.equipment, "IC-7300 3エレ八木");  // one line in the settings file
    EXPECT_EQ(back.address, allja.address);
    back.Load(profile, "FD");
    EXPECT_EQ(back.categoryCode, "XMA");
    EXPECT_EQ(back.myNumber, "1001P");
    EXPECT_EQ(back.fdCoefficient, 1);
    EXPECT_EQ(back.cabrilloPower, "LOW");
}

}  // namespace
