#pragma once

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <array>
#include <functional>

#include "ui/views/QsoListModel.h"

class CLogPrintModel;
class CQtUiServices;
class QLabel;
class QPainter;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The pages of a print of the log list's rows: the 16 columns of the list (none wider than 20
// characters), in the list's font,
// a heading and a page number on every page. The layout is made in units of 1/1200 inch from the
// page layout alone, so that the preview, the printer and a PDF file break the pages at the same
// rows whatever their resolution. The page count comes from the row count; a page reads its rows
// only when it is painted.
class CLogPrintPages {
public:
    static constexpr double kUnitsPerInch = 1200.0;

    CLogPrintPages(CLogPrintModel& model, const QPageLayout& layout);

    int PageCount() const { return m_pages; }
    int RowsPerPage() const { return m_rowsPerPage; }
    // Paints page (0-based) with the painter's origin at the printable area's top left of a
    // device of dpi dots per inch.
    void Paint(QPainter& painter, int page, double dpi);
    // Page (0-based) as a picture of the whole sheet at dpi dots per inch, the margins white.
    QImage Picture(int page, double dpi);
    // Paints every page on printer (which has begun nothing yet); false when the printer or a
    // row refused (the reason is shown).
    bool PrintAll(QPrinter& printer);

private:
    CLogPrintModel& m_model;
    QPageLayout m_layout;
    QFont m_font;
    double m_scale = 1.0;  // below 1 when the columns are wider than the paper
    double m_line = 0;     // the height of a row, before the scale
    std::array<double, CQsoListModel::kColumnCount + 1> m_columnX{};
    int m_rowsPerPage = 1;
    int m_pages = 1;
};

// The small choice before a print: every row of the log list, the result pane's rows or the rows
// selected in the log list, each offered when it has rows.
class CLogPrintChoiceDlg final : public QDialog {
    Q_OBJECT

public:
    explicit CLogPrintChoiceDlg(CLogPrintModel& model, QWidget* parent = nullptr);
    void accept() override;

private:
    CLogPrintModel& m_model;
    std::array<QRadioButton*, 3> m_choices{};
};

// 印刷ﾌﾟﾚﾋﾞｭｰ: one page at a time, drawn when it is turned to, with the page number, 印刷 to the
// printer chosen in ﾌﾟﾘﾝﾀの設定 and a PDF file.
class CLogPreviewDlg final : public QDialog {
    Q_OBJECT

public:
    CLogPreviewDlg(CLogPrintModel& model, QPrinter& printer, QWidget* parent = nullptr);

    void ShowPage(int page);  // 0-based
    int Page() const { return m_page; }
    CLogPrintPages& Pages() { return m_pages; }
    // 印刷: the printer's dialog, then every page.
    void Print();
    // PDF に保存: the save chooser, then every page into the file.
    void SavePdf();

private:
    CLogPrintModel& m_model;
    QPrinter& m_printer;
    CLogPrintPages m_pages;
    int m_page = 0;
    QLabel* m_picture;
    QSpinBox* m_pageBox;
    QPushButton* m_previous;
    QPushButton* m_next;
};

// Every page into a PDF file of path; false when it cannot be written (said to the operator).
bool PrintLogToPdf(CLogPrintModel& model, const QPageLayout& layout, const QString& path);

// 印刷 and 印刷ﾌﾟﾚﾋﾞｭｰ: the choice, then the printer's dialog or the preview, on the printer
// printer answers (the one of ﾌﾟﾘﾝﾀの設定, made when there is none).
void RegisterLogPrintDialog(CQtUiServices& ui, std::function<QPrinter&()> printer);
