#include "ui/views/LoglistView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <string>

#include "document/KorvaneDoc.h"
#include "toolkit/docview/CommandIds.h"
#include "toolkit/docview/Messages.h"
#include "util/OrvString.h"

std::string CLoglistView::NewestFirst() {
    return std::string(CQsoListModel::Columns()[CQsoListModel::kDateColumn].sortKey) + " DESC";
}

CLoglistView::CLoglistView(CKorvaneDoc& document, QWidget* parent)
    : CQsoListViewBase(parent), m_document(document) {
    setObjectName(QStringLiteral("LoglistView"));
    setAccessibleName(QStringLiteral("ログ一覧"));
    // The document opens its logs in this order, so a log of a million rows is ordered once.
    m_document.SetLogOrder(NewestFirst());
    // The rows the operator selected (Ctrl+click, Shift+click), for the commands of the
    // document that take them.
    m_document.SetLogSelection([this] { return SelectedPositions(); });
}

CLoglistView::~CLoglistView() { m_document.SetLogSelection({}); }

void CLoglistView::OnInitialUpdate() {
    // The document replaces its log recordset with every log it opens; asking it each time
    // keeps the list off a recordset that is gone.
    CKorvaneDoc* document = &m_document;
    m_model.Bind(CQsoListModel::RecordsetSource([document] { return document->GetLogSet(); }));
    const CKorvaneDoc::CFontSetting& font = m_document.Fonts()[CKorvaneDoc::fontLogList];
    SetListFont(font.name.empty() ? nullptr : font.name.c_str(), font.size);
    CQsoListViewBase::OnInitialUpdate();
    const CKorvaneSet* log = m_document.GetLogSet();
    if (log && log->IsOpen() && log->m_strSort == NewestFirst())
        NoteSortedDescending();
    else
        SortDescending(CQsoListModel::kDateColumn);
    SelectRow(static_cast<int>(std::clamp<long>(m_document.Position() - 1, -1, INT_MAX)));
}

void CLoglistView::OnUpdate(IView* sender, int hint, long value) {
    CQsoListViewBase::OnUpdate(sender, hint, value);
    switch (hint) {
        case HintCurrentRecord:
            SelectRow(static_cast<int>(std::clamp<long>(value - 1, -1, INT_MAX)));
            break;
        case HintRecordCount:
            m_model.SetRowCount(value);
            m_model.RefreshAll();
            // The rows before the current one may have changed: it is selected where it now is.
            SelectRow(static_cast<int>(std::clamp<long>(m_document.Position() - 1, -1, INT_MAX)));
            viewport()->update();
            break;
        default:
            break;
    }
}

CCommandState CLoglistView::GetCommandState(int command) const {
    CCommandState state;
    if (command == ID_QSO_DELETE) state.enabled = selectionModel()->hasSelection();
    return state;
}

bool CLoglistView::OnCommand(int command) {
    if (command != ID_QSO_DELETE) return false;
    if (GetCommandState(command).enabled) OnQsoDelete();
    return true;
}

std::vector<long> CLoglistView::SelectedPositions() const {
    std::vector<long> positions;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row) positions.push_back(row + 1L);
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

void CLoglistView::OnQsoDelete() {
    // Deleting loses rows: Enter answers Cancel.
    if (OrvMessageBox(mb::OKCANCEL | mb::ICONQUESTION | mb::DEFBUTTON2,
                      "削除してもよろしいですか？") != IDOK)
        return;
    UiServices().SetStatusText("削除ﾚｺｰﾄﾞの一覧を取得中");
    const std::vector<long> positions = SelectedPositions();
    selectionModel()->clearSelection();
    m_document.DeleteRows(positions);
}

void CLoglistView::mouseReleaseEvent(QMouseEvent* event) {
    CQsoListViewBase::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    // The document tells every other view; the list keeps the selection the click gave it.
    if (index.isValid()) m_document.MoveTo(index.row() + 1L, this);
}

void CLoglistView::keyPressEvent(QKeyEvent* event) {
    int command = 0;
    switch (event->key()) {
        case Qt::Key_Home:
            command = ID_RECORD_FIRST;
            break;
        case Qt::Key_End:
            command = ID_RECORD_LAST;
            break;
        case Qt::Key_Up:
            command = ID_RECORD_PREV;
            break;
        case Qt::Key_Down:
            command = ID_RECORD_NEXT;
            break;
        case Qt::Key_PageUp:
            command = ID_RECORD_PREV_PAGE;
            break;
        case Qt::Key_PageDown:
            command = ID_RECORD_NEXT_PAGE;
            break;
        default:
            CQsoListViewBase::keyPressEvent(event);
            return;
    }
    event->accept();
    PostCommand(command);
}

void CLoglistView::PostCommand(int command) {
    QTimer::singleShot(0, this, [this, command] { RunPostedCommand(command); });
}

void CLoglistView::RunPostedCommand(int command) {
    if (m_document.GetCommandState(command).enabled) m_document.OnCommand(command);
}
