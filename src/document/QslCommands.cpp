#include "document/DialogModels.h"
#include "document/DocCommands.h"
#include "document/KorvaneDoc.h"
#include "document/QslPrintModel.h"
#include "toolkit/db/DBException.h"
#include "toolkit/docview/CommandIds.h"
#include "toolkit/docview/Messages.h"
#include "toolkit/docview/UiServices.h"
#include "util/OrvDateTime.h"
#include "util/OrvPath.h"
#include "util/OrvProfile.h"

namespace {

constexpr char kQslSection[] = "QSL";

CQslBureauOrder BureauOrder(const COrvProfile& profile) {
    return CQslBureauOrder(
        profile.GetString(kQslSection, "AreaOrder", CQslBureauOrder::kDefaultAreaOrder),
        profile.GetString(kQslSection, "PrefixOrder", CQslBureauOrder::kDefaultPrefixOrder));
}

CCommandState LogOpen(const CKorvaneDoc& doc, int) {
    return {.enabled = doc.GetLogSet() != nullptr};
}

// The ADIF import, opened to merge confirmations, inside the import frame.
void MergeConfirmations(CKorvaneDoc& doc, int) {
    CImportModel model(CImportModel::adif, doc);
    model.mergeConfirmations = true;
    doc.RunImportFrame(model);
}

void PrintCards(CKorvaneDoc& doc, int) {
    CQslPrintModel model(doc, OrvGetFullPath("Korvane.ini"));
    UiServices().ShowDialog(model);
    model.SaveSettings();
}

constexpr CDocCommand kCommands[] = {
    {ID_QSL_MERGE, ID_QSL_MERGE, LogOpen, MergeConfirmations},
    {ID_QSL_PRINT, ID_QSL_PRINT, LogOpen, PrintCards},
};

}  // namespace

std::span<const CDocCommand> QslCommands() { return kCommands; }

CQslPrintModel::CQslPrintModel(CKorvaneDoc& doc, std::string profilePath)
    : document(doc), m_profilePath(std::move(profilePath)) {
    const COrvProfile profile(m_profilePath);
    m_order = BureauOrder(profile);
    sheet = CQslLabelSheet::Load(profile);
    kind =
        profile.GetInt(kQslSection, "Print", 0) == 1 ? QslPrintKind::labels : QslPrintKind::cards;
    const int date = profile.GetInt(kQslSection, "SentDate", 0);
    sentDate = date == 1 ? QslSentDate::rem1 : date == 2 ? QslSentDate::rem2 : QslSentDate::none;
    if (doc.GetDatabase() == nullptr) return;
    try {
        qsos = QslQsosToSend(*doc.GetDatabase(), doc.Call());
    } catch (const CDBException& e) {
        OrvMessage("QSL を送る QSO を読めませんでした｡\n%s", e.ErrorMessage());
    }
}

std::vector<CQslCard> CQslPrintModel::Cards() const {
    return QslMakeCards(qsos, m_order,
                        kind == QslPrintKind::cards ? kQslQsosPerCard : QslQsosPerLabel(sheet));
}

std::vector<CQslPage> CQslPrintModel::Pages() const {
    return QslLayOut(Cards(), kind, sheet, document.Call());
}

void CQslPrintModel::SaveSettings() const {
    COrvProfile profile(m_profilePath);
    sheet.Save(profile);
    profile.WriteInt(kQslSection, "Print", kind == QslPrintKind::labels ? 1 : 0);
    profile.WriteInt(kQslSection, "SentDate", static_cast<int>(sentDate));
}

int CQslPrintModel::AfterPrint() {
    if (qsos.empty() || document.GetDatabase() == nullptr) return 0;
    const int count = static_cast<int>(qsos.size());
    if (OrvMessageBox(mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2, kMarkQuestion, count) != IDYES)
        return 0;
    std::vector<std::int32_t> numbers;
    for (const CQsoRecord& qso : qsos) numbers.push_back(qso.NO);
    int marked = 0;
    try {
        marked = QslMarkSent(*document.GetDatabase(), document.Call(), numbers, sentDate,
                             COrvDateTime::Now().Format("%Y/%m/%d"));
    } catch (const CDBException& e) {
        OrvMessage(kMarkFailed, e.ErrorMessage());
        return 0;
    }
    qsos.clear();
    document.RequeryLog();
    return marked;
}
