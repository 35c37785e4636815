#pragma once

#include <string>
#include <vector>

#include "qsl/QslCards.h"
#include "toolkit/docview/UiServices.h"

class CKorvaneDoc;

// The data of "QSLｶｰﾄﾞ･ﾗﾍﾞﾙの印刷": the log's QSOs that need a card through the bureau, as
// cards or labels in the bureau's order, the label sheet and where the sent date goes, which
// "Korvane.ini" keeps; and, once they are printed, the question whether to mark them sent.
class CQslPrintModel final : public CDialogModel {
public:
    static constexpr const char kName[] = "QslPrint";
    const char* Name() const override { return kName; }

    static constexpr char kMarkQuestion[] = "印刷した %i 件の QSO を SND 済みにしますか？";
    static constexpr char kMarkFailed[] = "SND を記録できませんでした｡ﾛｸﾞは変わっていません｡\n%s";

    // Reads the QSOs to send and the settings from profilePath ("Korvane.ini"); a database
    // failure is shown, and the list is then empty.
    CQslPrintModel(CKorvaneDoc& doc, std::string profilePath);

    CKorvaneDoc& document;
    std::vector<CQsoRecord> qsos;  // those that need a card, in date order
    QslPrintKind kind = QslPrintKind::cards;
    CQslLabelSheet sheet;
    QslSentDate sentDate = QslSentDate::none;

    std::vector<CQslCard> Cards() const;
    std::vector<CQslPage> Pages() const;

    // The choices into the profile, for the next time.
    void SaveSettings() const;

    // After a print went out: asks kMarkQuestion (No the default) and, on Yes, marks the QSOs
    // printed sent with today's date where the operator chose, in one transaction, then reads
    // the log again; the QSOs marked leave the list. Answers the QSOs marked.
    int AfterPrint();

private:
    std::string m_profilePath;
    CQslBureauOrder m_order;
};
