#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qsl/QslBureau.h"
#include "store/QsoRecord.h"

class CDatabase;
class COrvProfile;

// The QSOs that need a card through the bureau: [QSL] says J (the JARL bureau) and [SEND] holds
// no mark yet (NULL, empty or a blank), read from the log's table in one pass. Throws
// CDBException.
std::vector<CQsoRecord> QslQsosToSend(CDatabase& database, std::string_view table);

// One card or label: one station's QSOs, in time order.
struct CQslCard {
    std::string call;  // as it is written: the call sign and the portable suffix ("JA1ABC/3")
    bool domestic = true;
    std::vector<CQsoRecord> qsos;
};

// The QSOs as cards in the bureau's order, a station's QSOs together on one card (in time
// order) and on more cards when there are more than perCard.
std::vector<CQslCard> QslMakeCards(std::vector<CQsoRecord> qsos, const CQslBureauOrder& order,
                                   int perCard);

// What the sheet of labels looks like: rows and columns of labels on A4, the margins of the
// sheet; kept in "Korvane.ini" (section "QslLabel"), since the sheets belong to the operator's
// printer and stationery whatever log is open. Lengths in tenths of a millimetre.
struct CQslLabelSheet {
    int rows = 6;
    int columns = 2;
    int top = 100;
    int bottom = 100;
    int left = 50;
    int right = 50;

    static CQslLabelSheet Load(const COrvProfile& profile);
    void Save(COrvProfile& profile) const;
    // Every value within what an A4 sheet can hold: 1 to 20 rows and 1 to 6 columns, margins 0
    // to 50 mm, and at least 20 mm by 14 mm of label (margins give way,
    // the right and the bottom ones first).
    CQslLabelSheet Held() const;
};

// The layout of the printed pages as data: which text goes where on which page. Lengths in
// millimetres from the page's top left corner; a text's place is the top left of its line.
struct CQslText {
    double x = 0;
    double y = 0;
    double size = 3;  // the height of the letters' line
    std::string text;
    bool bold = false;
};
struct CQslRule {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
struct CQslPage {
    double width = 0;
    double height = 0;
    std::vector<CQslText> texts;
    std::vector<CQslRule> rules;
};

enum class QslPrintKind { cards, labels };

// The postcard, portrait.
inline constexpr double kQslCardWidth = 100.0;
inline constexpr double kQslCardHeight = 148.0;
inline constexpr double kA4Width = 210.0;
inline constexpr double kA4Height = 297.0;
// QSOs on one card; a label holds as many as its height gives room for.
inline constexpr int kQslQsosPerCard = 6;
int QslQsosPerLabel(const CQslLabelSheet& sheet);

// One line of a QSO as the card prints it: date, time with its zone (JST for a Japanese
// station, UTC for a foreign one), MHz, mode, the report given and the QSL mark (PSE, TNX once
// the station's card is in).
struct CQslLine {
    std::string date;
    std::string time;
    std::string mhz;
    std::string mode;
    std::string report;
    std::string qsl;
};
CQslLine QslLineOf(const CQsoRecord& qso, bool domestic);

// The pages: one card a page, or the labels row by row on each sheet. ownCall: the log's call
// sign, printed as the sender.
std::vector<CQslPage> QslLayOut(const std::vector<CQslCard>& cards, QslPrintKind kind,
                                const CQslLabelSheet& sheet, std::string_view ownCall);

// Where the date the cards went out is written.
enum class QslSentDate { none, rem1, rem2 };

// Marks the QSOs of the numbers sent ([SEND] "*", as the log marks a card sent), in one
// transaction of its own, and writes date ("YYYY/MM/DD") into the remark chosen, after a blank
// behind what it holds already, cut to the column's width. A QSO that another program marked
// meanwhile stays as it is. Answers the QSOs marked. Throws CDBException, the transaction
// rolled back: nothing is marked.
int QslMarkSent(CDatabase& database, std::string_view table,
                const std::vector<std::int32_t>& numbers, QslSentDate where, std::string_view date);
