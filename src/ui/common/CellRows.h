#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <string>

// The cells of rows the list does not hold, asked of their owner a cell at a time: how many rows
// there are (learnt again at each reload), a cell's text and a column's title.
class CCellRows final : public QAbstractTableModel {
public:
    struct Source {
        std::function<int()> rows;
        int columns = 0;
        std::function<std::string(int row, int column)> cell;
        std::function<const char*(int column)> title;
    };

    CCellRows(Source source, QObject* parent)
        : QAbstractTableModel(parent), m_source(std::move(source)) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : m_rows;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : m_source.columns;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        return QString::fromStdString(m_source.cell(index.row(), index.column()));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
        return QString::fromUtf8(m_source.title(section));
    }

    // The owner's rows are about to change, and have changed (also when it kept them).
    void BeginReload() { beginResetModel(); }
    void EndReload() {
        m_rows = m_source.rows();
        endResetModel();
    }
    void Reload() {
        BeginReload();
        EndReload();
    }
    // The texts of the first column changed, not the number of rows.
    void FirstColumnChanged() {
        if (m_rows > 0) emit dataChanged(index(0, 0), index(m_rows - 1, 0));
    }

private:
    Source m_source;
    int m_rows = 0;  // as many as when the list last learnt of them
};
