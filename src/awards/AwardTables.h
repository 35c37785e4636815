#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "form/QsoStatus.h"

class CDatabase;

// The award tables of a log: JCC (the cities, with the wards), JCG (the counties), WAJA (the 47
// prefectures) and the ten call areas, each worked and confirmed per band and per mode, from
// the QSOs' codes and the code table. A QSO counts for the code it names, or for the code
// before its last letter (a town "01002A" for its county "01002"), as the form's status counts
// it; its place in the code table gives its prefecture (KEN) and its call area (AREA).
enum class AwardKind { jcc, jcg, waja, callArea };
inline constexpr std::size_t kAwardKindCount = 4;

// The QSOs of one award entry on one band, one mode or in all, counted by the form's rules.
struct CAwardCell {
    long qsos = 0;
    long sent = 0;       // passing kQsoSentTest
    long confirmed = 0;  // passing kQsoSentTest and kQsoReceivedTest

    QsoStatus Status() const { return QsoStatusOfCounts(qsos, sent, confirmed); }
    bool Worked() const { return qsos > 0; }
    bool Confirmed() const { return Status() == QsoStatus::confirmed; }
    void Add(const CAwardCell& other) {
        qsos += other.qsos;
        sent += other.sent;
        confirmed += other.confirmed;
    }
    bool operator==(const CAwardCell&) const = default;
};

// One entry of an award: a code, a prefecture or a call area.
struct CAwardRow {
    std::string key;      // the code; the prefecture's number "01" to "47"; the area "0" to "9"
    std::string name;     // the place name, the prefecture, "1ｴﾘｱ"
    bool ceased = false;  // a code the code table gives a date of ceasing (DEL): never missing
    std::vector<CAwardCell> bands;  // by the table's band columns
    std::vector<CAwardCell> modes;  // by the table's mode columns
    CAwardCell total;
    // The CODE texts of the log that counted for it, for listing its QSOs.
    std::vector<std::string> loggedCodes;
};

struct CAwardTable {
    AwardKind kind = AwardKind::jcc;
    std::vector<int> bands;          // band indexes (form/Bands.h) the log's coded QSOs use
    std::vector<std::string> modes;  // the modes they use, as stored, in text order
    std::vector<CAwardRow> rows;     // every entry of the award, in its order

    // How many entries were worked and confirmed in all, on a band column, on a mode column.
    long Worked() const;
    long Confirmed() const;
    long WorkedOnBand(std::size_t column) const;
    long ConfirmedOnBand(std::size_t column) const;
    long WorkedOnMode(std::size_t column) const;
    long ConfirmedOnMode(std::size_t column) const;
    // The entries not yet worked on any band, those that ceased left out.
    std::vector<const CAwardRow*> Missing() const;
};

// The log's QSOs per year and per band (all QSOs, coded or not; a QSO without a date or without
// a band is left out).
struct CYearBandCounts {
    std::vector<int> years;               // ascending
    std::vector<int> bands;               // band indexes, ascending
    std::vector<std::vector<long>> qsos;  // [year][band]
};

struct CAwardReport {
    std::array<CAwardTable, kAwardKindCount> tables;
    CYearBandCounts years;
    long codeTableRows = 0;  // 0: no code table, so JCC and JCG have no entries

    const CAwardTable& Table(AwardKind kind) const {
        return tables[static_cast<std::size_t>(kind)];
    }
};

// The 47 prefectures in the order of their numbers 01 to 47.
const std::array<std::string_view, 47>& AwardPrefectures();

// The award's title as the window names it: "JCC", "JCG", "WAJA", "ｴﾘｱ".
std::string_view AwardTitle(AwardKind kind);

// The index the tables are read from: every column they count, so that the pass reads the
// index instead of the whole rows (twice as fast at a million QSOs). Made by the first award
// tables of a log, kept with the table; a failure to make it leaves the pass on the table.
std::string AwardIndexStatement(std::string_view call);
void EnsureAwardIndex(CDatabase& database, std::string_view call);

// Reads the tables from the QSO table of call and the code table codeTable: one pass over the
// log (on the award index, made first when missing) for the four awards and the years, one
// over the code table. A missing code
// table is no failure (the JCC and JCG tables are then empty); any other database failure is
// thrown as CDBException.
CAwardReport BuildAwardReport(CDatabase& database, std::string_view call,
                              std::string_view codeTable = "CODE");

// The condition (for a CKorvaneSet's filter) of the QSOs that counted for the row, on the band
// index and the mode when given: what double-clicking a cell of the table lists.
std::string AwardCellCondition(const CAwardRow& row, std::optional<int> band,
                               const std::optional<std::string>& mode);
