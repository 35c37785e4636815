#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <functional>

#include "store/KorvaneSet.h"
#include "store/QsoRecord.h"

// The rows of one CKorvaneSet as a virtual table: the model keeps no copy of the rows, only the
// last row it read. A cell is answered by moving the recordset to its row, so a view reads only
// the rows it draws, one positioning per row.
class CQsoListModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kColumnCount = 16;
    static constexpr int kDateColumn = 5;

    struct CColumn {
        const char* title;
        int width;  // in characters: ReportColumnWidth gives the pixels
        const char* sortKey;
    };
    static const std::array<CColumn, kColumnCount>& Columns();

    // The text of column c of a row; empty for a column outside 0 to 15.
    static QString FormatCell(const CQsoRecord& record, int column);

    // Where the rows come from. The source is asked each time, so a list bound to the
    // document's log recordset never holds on to one the document has deleted.
    using RecordsetSource = std::function<CKorvaneSet*()>;

    explicit CQsoListModel(QObject* parent = nullptr);

    void Bind(CKorvaneSet* recordset);
    void Bind(RecordsetSource source);
    CKorvaneSet* Recordset();

    // Lays out the 16 columns (after removing every row and column) or removes them all.
    void SetColumnsShown(bool shown);
    // The row count the view is told; rows are added or taken at the end, so the rows already
    // shown keep their place, their selection and the scroll position.
    void SetRowCount(long rows);
    // Every cell shown is asked again (after a requery or a sort).
    void RefreshAll();
    // Forgets the cached row, so that the next cell reads its row from the recordset.
    void EmptyCache();

    // The text of one cell: "???" with no recordset, empty beyond the recordset's last row.
    QString CellText(int row, int column);

    // How many times a row was read from the recordset (each is one positioning).
    long RowReads() const { return m_rowReads; }
    const CQsoRecord& CachedRow() const { return m_cache; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    RecordsetSource m_source;
    CKorvaneSet* m_lastRecordset = nullptr;
    CQsoRecord m_cache;
    int m_rows = 0;
    int m_columns = 0;
    long m_rowReads = 0;
};
