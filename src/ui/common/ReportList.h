#pragma once

#include <QFont>
#include <QStyledItemDelegate>
#include <QTableView>

class QFontMetrics;

// What every list of the program shares (the log list and search result panes, the import and
// code dialogs): the column-width rule, the list font and a cell delegate that paints fast.

// The pixel width of a column of that many characters: (characters + 2) times the width of the
// letter "W" in the list's font.
int ReportColumnWidth(const QFontMetrics& metrics, int characters);

// The list font of a face and a size in tenths of a point. A null face gives "ＭＳ ゴシック" at
// 9 points whatever the size; so does a size of 0 or less, in the face given.
QFont ReportListFont(const char* face, int size);

// Draws a cell's text straight onto the row, cut with an ellipsis where it is wider than its
// column, on the highlight colour when the row is selected. The standard delegate lays every
// cell out through the style, which was most of the time a page of the log took to paint.
class CReportCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Blank space between a cell's edges and its text.
    static constexpr int kMargin = 3;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// A report-style list over a model that answers cells on demand: full-row selection of many
// rows, grid lines, no editing, no row header, rows of one fixed height from the font (a header
// that measured its rows would read every row), left-aligned column titles that do not sort
// unless the list makes them, and the fast cell delegate.
class CReportList : public QTableView {
    Q_OBJECT

public:
    explicit CReportList(QWidget* parent = nullptr);

    // The list font (ReportListFont); the row height and the narrowest column follow it.
    void SetListFont(const char* face, int size);
    void SetListFont(const QFont& font);
    // The pixel width of a column of that many characters in the list font.
    int ColumnPixelWidth(int characters) const;
    // Column c becomes that many characters wide.
    void SetColumnCharacters(int column, int characters);

protected:
    void paintEvent(QPaintEvent* event) override;
};
