#include "ui/views/QsoListModel.h"

#include <algorithm>
#include <climits>

#include "util/Exception.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

const std::array<CQsoListModel::CColumn, CQsoListModel::kColumnCount>& CQsoListModel::Columns() {
    static const std::array<CColumn, kColumnCount> columns = {{
        {"No.", 6, "[NO]"},
        {"Call", 8, "[CALL]"},
        {"Name", 12, "[NAME]"},
        {"Code", 6, "[CODE]"},
        {"QTH", 28, "[QTH]"},
        {"Date", 14, "[DATE]"},
        {"His", 3, "[HIS]"},
        {"My", 3, "[MY]"},
        {"Freq", 8, "[FREQ]"},
        {"Mode", 4, "[MODE]"},
        {"Q", 1, "[QSL]"},
        {"S", 1, "[SEND]"},
        {"R", 1, "[RCV]"},
        {"Rem1", 54, "[REM1]"},
        {"Rem2", 54, "[REM2]"},
        {"G.L.", 6, "[GL]"},
    }};
    return columns;
}

QString CQsoListModel::FormatCell(const CQsoRecord& r, int column) {
    switch (column) {
        case 0:
            return QString::number(r.NO);
        case 1:
            return r.PTBL.empty() ? Text(r.CALL) : Text(r.CALL + "/" + r.PTBL);
        case 2:
            return Text(r.NAME);
        case 3:
            return Text(r.CODE);
        case 4:
            return Text(r.QTH);
        case 5:
            // The zero date is what an empty date field holds.
            if (r.DATE.GetDays() == 0.0) return {};
            return Text(r.DATE.Format("%y-%m-%d %H:%M"));
        case 6:
            return Text(r.HIS);
        case 7:
            return Text(r.MY);
        case 8:
            return Text(r.FREQ);
        case 9:
            return Text(r.MODE);
        case 10:
            return Text(r.QSL);
        case 11:
            return Text(r.SEND);
        case 12:
            return Text(r.RCV);
        case 13:
            return Text(r.REM1);
        case 14:
            return Text(r.REM2);
        case 15:
            return Text(r.GL);
        default:
            return {};
    }
}

CQsoListModel::CQsoListModel(QObject* parent) : QAbstractTableModel(parent) {}

void CQsoListModel::Bind(CKorvaneSet* recordset) {
    if (recordset == nullptr) {
        Bind(RecordsetSource());
        return;
    }
    Bind(RecordsetSource([recordset] { return recordset; }));
}

void CQsoListModel::Bind(RecordsetSource source) {
    m_source = std::move(source);
    m_lastRecordset = nullptr;
    EmptyCache();
}

CKorvaneSet* CQsoListModel::Recordset() {
    CKorvaneSet* recordset = m_source ? m_source() : nullptr;
    if (recordset != m_lastRecordset) {
        m_lastRecordset = recordset;
        EmptyCache();
    }
    return recordset;
}

void CQsoListModel::SetColumnsShown(bool shown) {
    beginResetModel();
    m_rows = 0;
    m_columns = shown ? kColumnCount : 0;
    EmptyCache();
    endResetModel();
}

void CQsoListModel::SetRowCount(long rows) {
    const int count = static_cast<int>(std::clamp<long>(rows, 0, INT_MAX));
    if (count > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, count - 1);
        m_rows = count;
        endInsertRows();
    } else if (count < m_rows) {
        beginRemoveRows(QModelIndex(), count, m_rows - 1);
        m_rows = count;
        endRemoveRows();
    }
}

void CQsoListModel::RefreshAll() {
    EmptyCache();
    if (m_rows > 0 && m_columns > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1), {Qt::DisplayRole});
}

void CQsoListModel::EmptyCache() {
    m_cache.position = -1;
    m_cache.bookmark = CDbBookmark{};
}

QString CQsoListModel::CellText(int row, int column) {
    CKorvaneSet* recordset = Recordset();
    if (recordset == nullptr) return QStringLiteral("???");
    if (row < 0) return {};
    try {
        if (recordset->CountRows() < static_cast<long>(row) + 1) return {};
        if (m_cache.position != row + 1) {
            recordset->SetAbsolutePosition(static_cast<long>(row) + 1);
            ++m_rowReads;
            // A row deleted under the keyset since the last requery shows empty.
            if (!recordset->IsOnRow()) {
                EmptyCache();
                return {};
            }
            recordset->GetCurrentRecord(m_cache);
        }
    } catch (const CException&) {
        // A cell is asked for while painting, where no message box may open; the row shows
        // empty and the operation that broke the recordset reports the error.
        EmptyCache();
        return {};
    }
    return FormatCell(m_cache, column);
}

int CQsoListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int CQsoListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columns;
}

QVariant CQsoListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    if (role != Qt::DisplayRole) return {};
    // The cache and the recordset's position are not part of what the model shows.
    return const_cast<CQsoListModel*>(this)->CellText(index.row(), index.column());
}

QVariant CQsoListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns) return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(Columns()[static_cast<std::size_t>(section)].title);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}
