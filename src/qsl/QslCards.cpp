#include "qsl/QslCards.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "store/KorvaneSet.h"
#include "toolkit/db/Database.h"
#include "toolkit/db/DbEngine.h"
#include "toolkit/db/Recordset.h"
#include "toolkit/db/dialect/AccessSql.h"
#include "util/OrvProfile.h"
#include "util/OrvString.h"
#include "util/OrvText.h"

namespace {

constexpr char kLabelSection[] = "QslLabel";
// The width the recordset writes a text column with.
constexpr std::size_t kColumnBytes = 255;

// As the form's status counts a card received: a mark that is there, not N and not one blank.
bool IsReceived(std::string_view rcv) { return !rcv.empty() && rcv != "N" && rcv != " "; }

std::string CallOf(const CQsoRecord& qso) {
    return qso.PTBL.empty() ? qso.CALL : qso.CALL + "/" + qso.PTBL;
}

}  // namespace

std::vector<CQsoRecord> QslQsosToSend(CDatabase& database, std::string_view table) {
    CKorvaneSet set(&database);
    set.Open(CRecordset::forwardOnly,
             CKorvaneSet::SelectAllStatement(table) +
                 " WHERE [QSL]='J' AND ([SEND] IS NULL OR [SEND]='' OR [SEND]=' ')"
                 " ORDER BY [DATE]",
             CRecordset::readOnly);
    std::vector<CQsoRecord> qsos;
    for (; !set.IsEOF(); set.MoveNext()) {
        qsos.push_back(set.m_record);
        qsos.back().position = -1;
    }
    return qsos;
}

std::vector<CQslCard> QslMakeCards(std::vector<CQsoRecord> qsos, const CQslBureauOrder& order,
                                   int perCard) {
    perCard = std::max(1, perCard);
    // A station's QSOs in time order, the stations as the bureau sorts their call signs.
    std::map<std::string, std::vector<CQsoRecord>> stations;
    for (CQsoRecord& qso : qsos) stations[OrvAsciiUpper(CallOf(qso))].push_back(std::move(qso));
    std::vector<std::pair<std::string, std::vector<CQsoRecord>>> sorted(
        std::make_move_iterator(stations.begin()), std::make_move_iterator(stations.end()));
    std::stable_sort(sorted.begin(), sorted.end(), [&order](const auto& a, const auto& b) {
        return order.Before(a.first, b.first);
    });
    std::vector<CQslCard> cards;
    for (auto& [call, station] : sorted) {
        std::stable_sort(station.begin(), station.end(),
                         [](const CQsoRecord& a, const CQsoRecord& b) {
                             return a.DATE.GetDays() < b.DATE.GetDays();
                         });
        const bool domestic = order.IsDomestic(call);
        for (std::size_t i = 0; i < station.size(); i += static_cast<std::size_t>(perCard)) {
            CQslCard card;
            card.call = call;
            card.domestic = domestic;
            const std::size_t end = std::min(station.size(), i + static_cast<std::size_t>(perCard));
            card.qsos.assign(station.begin() + static_cast<std::ptrdiff_t>(i),
                             station.begin() + static_cast<std::ptrdiff_t>(end));
            cards.push_back(std::move(card));
        }
    }
    return cards;
}

CQslLabelSheet CQslLabelSheet::Load(const COrvProfile& profile) {
    CQslLabelSheet sheet;
    sheet.rows = profile.GetInt(kLabelSection, "Rows", sheet.rows);
    sheet.columns = profile.GetInt(kLabelSection, "Columns", sheet.columns);
    sheet.top = profile.GetInt(kLabelSection, "TopMargin", sheet.top);
    sheet.bottom = profile.GetInt(kLabelSection, "BottomMargin", sheet.bottom);
    sheet.left = profile.GetInt(kLabelSection, "LeftMargin", sheet.left);
    sheet.right = profile.GetInt(kLabelSection, "RightMargin", sheet.right);
    return sheet.Held();
}

void CQslLabelSheet::Save(COrvProfile& profile) const {
    const CQslLabelSheet held = Held();
    profile.WriteInt(kLabelSection, "Rows", held.rows);
    profile.WriteInt(kLabelSection, "Columns", held.columns);
    profile.WriteInt(kLabelSection, "TopMargin", held.top);
    profile.WriteInt(kLabelSection, "BottomMargin", held.bottom);
    profile.WriteInt(kLabelSection, "LeftMargin", held.left);
    profile.WriteInt(kLabelSection, "RightMargin", held.right);
}

CQslLabelSheet CQslLabelSheet::Held() const {
    CQslLabelSheet held = *this;
    held.rows = std::clamp(rows, 1, 20);
    held.columns = std::clamp(columns, 1, 6);
    for (int* margin : {&held.top, &held.bottom, &held.left, &held.right})
        *margin = std::clamp(*margin, 0, 500);
    // Margins that leave no room give way, the far ones first.
    const auto room = [](int page, int count, int minimum, int& first, int& second) {
        const int spare = std::max(0, page - count * minimum);
        if (first + second <= spare) return;
        second = std::max(0, spare - first);
        first = std::min(first, spare - second);
    };
    room(static_cast<int>(kA4Width * 10), held.columns, 200, held.left, held.right);
    room(static_cast<int>(kA4Height * 10), held.rows, 140, held.top, held.bottom);
    return held;
}

namespace {

// The line of a label or card: its height, and the letters a little smaller.
constexpr double kLabelLine = 4.0;
constexpr double kLabelCall = 6.0;
constexpr double kLabelHead = 3.0;

}  // namespace

int QslQsosPerLabel(const CQslLabelSheet& sheet) {
    const CQslLabelSheet held = sheet.Held();
    const double height = (kA4Height - (held.top + held.bottom) / 10.0) / held.rows;
    // The call and the heading above the QSOs, a little room below them.
    const int lines = static_cast<int>((height - 2 - kLabelCall - kLabelHead - 1) / kLabelLine);
    return std::max(1, lines);
}

CQslLine QslLineOf(const CQsoRecord& qso, bool domestic) {
    CQslLine line;
    const COrvDateTime at =
        domestic ? qso.DATE : qso.DATE.AddHours(-COrvDateTime::kJapanHoursFromUtc);
    line.date = at.Format("%Y-%m-%d");
    line.time = at.Format("%H:%M");
    line.mhz = qso.FREQ;
    line.mode = qso.MODE;
    line.report = qso.HIS;
    line.qsl = IsReceived(qso.RCV) ? "TNX" : "PSE";
    return line;
}

namespace {

// The columns of a QSO's line, from the left edge of its block, and their headings; the line
// spans kLineWidth millimetres at full size.
constexpr double kLineWidth = 84.0;
struct CColumn {
    double x;
    const char* title;
};

void AddLines(CQslPage& page, const CQslCard& card, double left, double top, double scale,
              double lineHeight) {
    // Each column wide enough for its widest text in letters of 0.65 of a line: a date of ten
    // digits is some 20 mm.
    const CColumn columns[] = {{0, "Date"}, {25, card.domestic ? "JST" : "UTC"},
                               {37, "MHz"}, {53, "Mode"},
                               {66, "RST"}, {76, "QSL"}};
    const double head = lineHeight * 0.75;
    for (const CColumn& column : columns)
        page.texts.push_back({left + column.x * scale, top, head * 0.8, column.title, false});
    page.rules.push_back({left, top + head, left + kLineWidth * scale, top + head});
    double y = top + head + 0.8;
    for (const CQsoRecord& qso : card.qsos) {
        const CQslLine line = QslLineOf(qso, card.domestic);
        const std::string* texts[] = {&line.date, &line.time,   &line.mhz,
                                      &line.mode, &line.report, &line.qsl};
        for (std::size_t c = 0; c < std::size(columns); ++c)
            page.texts.push_back({left + columns[c].x * scale, y,
                                  lineHeight * 0.65 * std::max(0.6, scale), *texts[c]});
        y += lineHeight;
    }
}

CQslPage CardPage(const CQslCard& card, std::string_view ownCall) {
    CQslPage page{kQslCardWidth, kQslCardHeight, {}, {}};
    page.texts.push_back({8, 10, 4, "To Radio"});
    page.texts.push_back({30, 7, 10, card.call, true});
    page.texts.push_back({8, 24, 4, "de " + std::string(ownCall)});
    page.texts.push_back({8, 30, 3.5, "Confirming our QSO(s) / 交信を証明します"});
    AddLines(page, card, 8, 40, 1.0, 6.0);
    const bool received = std::all_of(card.qsos.begin(), card.qsos.end(),
                                      [](const CQsoRecord& q) { return IsReceived(q.RCV); });
    page.texts.push_back({8, 40 + 4.5 + 6.0 * kQslQsosPerCard + 6, 5,
                          received ? "TNX QSL via JARL" : "PSE QSL via JARL", true});
    return page;
}

}  // namespace

std::vector<CQslPage> QslLayOut(const std::vector<CQslCard>& cards, QslPrintKind kind,
                                const CQslLabelSheet& sheet, std::string_view ownCall) {
    std::vector<CQslPage> pages;
    if (kind == QslPrintKind::cards) {
        for (const CQslCard& card : cards) pages.push_back(CardPage(card, ownCall));
        return pages;
    }
    const CQslLabelSheet held = sheet.Held();
    const double width = (kA4Width - (held.left + held.right) / 10.0) / held.columns;
    const double height = (kA4Height - (held.top + held.bottom) / 10.0) / held.rows;
    // Narrower labels get the QSO lines narrower.
    const double scale = std::min(1.0, (width - 4) / kLineWidth);
    const std::size_t perSheet = static_cast<std::size_t>(held.rows * held.columns);
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (i % perSheet == 0) pages.push_back({kA4Width, kA4Height, {}, {}});
        CQslPage& page = pages.back();
        const std::size_t at = i % perSheet;
        const double left = held.left / 10.0 + static_cast<double>(at % held.columns) * width + 2;
        const double top = held.top / 10.0 + static_cast<double>(at / held.columns) * height + 2;
        const CQslCard& card = cards[i];
        page.texts.push_back({left, top, kLabelCall * 0.8, card.call, true});
        page.texts.push_back(
            {left + width * 0.55, top + 1, kLabelHead * 0.8, "de " + std::string(ownCall)});
        AddLines(page, card, left, top + kLabelCall, scale, kLabelLine);
    }
    return pages;
}

int QslMarkSent(CDatabase& database, std::string_view table,
                const std::vector<std::int32_t>& numbers, QslSentDate where,
                std::string_view date) {
    const std::string name = SqlQuoteName(table);
    const char* rem = where == QslSentDate::rem1 ? "[REM1]" : "[REM2]";
    const std::string unsent = "([SEND] IS NULL OR [SEND]='' OR [SEND]=' ')";
    CDbTransaction transaction(database);
    const std::unique_ptr<IDbStatement> read = database.Engine().Prepare(
        std::string("SELECT ") + rem + " FROM " + name + " WHERE [NO]=? AND " + unsent);
    int marked = 0;
    std::vector<CDbValue> row;
    std::vector<CDbParamValue> values;
    for (const std::int32_t number : numbers) {
        values = {std::int64_t{number}};
        read->Execute(values);
        if (!read->Next(row)) continue;
        read->Close();
        std::string set = "[SEND]='*'";
        if (where != QslSentDate::none) {
            std::string text;
            if (!row.empty())
                if (const auto* held = std::get_if<std::string>(&row[0])) text = *held;
            text = text.empty() ? std::string(date) : text + " " + std::string(date);
            if (text.size() > kColumnBytes) text = OrvCutCp932(text, kColumnBytes);
            set += std::string(", ") + rem + "=" + SqlQuoteText(text);
        }
        database.ExecuteSQL("UPDATE " + name + " SET " + set +
                            " WHERE [NO]=" + std::to_string(number) + " AND " + unsent);
        ++marked;
    }
    transaction.Commit();
    return marked;
}
