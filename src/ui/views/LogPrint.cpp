#include "ui/views/LogPrint.h"

#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "document/LogPrintModel.h"
#include "store/QsoRecord.h"
#include "toolkit/db/DBException.h"
#include "toolkit/docview/Messages.h"
#include "ui/common/FileChooser.h"
#include "ui/common/QtUiServices.h"
#include "ui/common/ReportList.h"
#include "util/Exception.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

constexpr double kPointsPerInch = 72.0;
// The rows lie this much apart, in lines of the font: a little room between two rows.
constexpr double kLeading = 1.15;
// The heading, the column titles and their rule above the rows, the page number below.
constexpr double kLinesAbove = 3.0;
constexpr double kLinesBelow = 1.5;
// The remarks' 54 characters of the list would leave the sixteen columns too small to read on
// a sheet: on paper no column is wider than this, its text cut as in the list.
constexpr int kWidestPrintedColumn = 20;

}  // namespace

// ---------------------------------------------------------------------------------------------
// CLogPrintPages

CLogPrintPages::CLogPrintPages(CLogPrintModel& model, const QPageLayout& layout)
    : m_model(model), m_layout(layout) {
    const QFont list =
        ReportListFont(model.fontName.empty() ? nullptr : model.fontName.c_str(), model.fontSize);
    m_font = list;
    // A size in units rather than in points, so that every device draws it the same.
    m_font.setPixelSize(std::max(
        1, static_cast<int>(std::lround(list.pointSizeF() / kPointsPerInch * kUnitsPerInch))));
    const QFontMetricsF metrics(m_font);
    m_line = metrics.height() * kLeading;
    const double w = metrics.horizontalAdvance(QLatin1Char('W'));
    m_columnX[0] = 0;
    for (int c = 0; c < CQsoListModel::kColumnCount; ++c) {
        const int characters = std::min(
            kWidestPrintedColumn, CQsoListModel::Columns()[static_cast<std::size_t>(c)].width);
        m_columnX[static_cast<std::size_t>(c) + 1] =
            m_columnX[static_cast<std::size_t>(c)] + (characters + 2) * w;
    }

    const QRectF paint = m_layout.paintRect(QPageLayout::Inch);
    const double width = paint.width() * kUnitsPerInch;
    const double height = paint.height() * kUnitsPerInch;
    m_scale = std::min(1.0, width / m_columnX.back());
    const double rowsRoom = height / m_scale - (kLinesAbove + kLinesBelow) * m_line;
    m_rowsPerPage = std::max(1, static_cast<int>(std::floor(rowsRoom / m_line)));
    const long pages = std::max(1L, (model.RowCount() + m_rowsPerPage - 1) / m_rowsPerPage);
    m_pages = static_cast<int>(std::min<long>(pages, std::numeric_limits<int>::max()));
}

void CLogPrintPages::Paint(QPainter& painter, int page, double dpi) {
    painter.save();
    const double toDevice = dpi / kUnitsPerInch * m_scale;
    painter.scale(toDevice, toDevice);
    painter.setFont(m_font);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(m_font);
    const double width = m_columnX.back();
    const double cellMargin = metrics.horizontalAdvance(QLatin1Char('W')) / 2;
    const auto cell = [&](double x, double right, double y, const QString& text) {
        const double room = right - x - cellMargin;
        painter.drawText(QRectF(x, y, room, m_line), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(text, Qt::ElideRight, room));
    };

    cell(0, width, 0, Text(m_model.Heading()));
    const double titles = m_line * 1.5;
    for (int c = 0; c < CQsoListModel::kColumnCount; ++c) {
        const auto i = static_cast<std::size_t>(c);
        cell(m_columnX[i], m_columnX[i + 1], titles,
             QString::fromUtf8(CQsoListModel::Columns()[i].title));
    }
    const double rule = titles + m_line + m_line * 0.25;
    painter.drawLine(QPointF(0, rule), QPointF(width, rule));

    const long first = static_cast<long>(page) * m_rowsPerPage;
    const long end = std::min(m_model.RowCount(), first + m_rowsPerPage);
    CQsoRecord record;
    double y = kLinesAbove * m_line;
    for (long row = first; row < end; ++row, y += m_line) {
        if (!m_model.ReadRow(row, record)) break;
        for (int c = 0; c < CQsoListModel::kColumnCount; ++c) {
            const auto i = static_cast<std::size_t>(c);
            cell(m_columnX[i], m_columnX[i + 1], y, CQsoListModel::FormatCell(record, c));
        }
    }

    const double bottom =
        m_layout.paintRect(QPageLayout::Inch).height() * kUnitsPerInch / m_scale - m_line;
    painter.drawText(QRectF(0, bottom, width, m_line), Qt::AlignHCenter | Qt::AlignVCenter,
                     Text(CLogPrintModel::PageText(page + 1, m_pages)));
    painter.restore();
}

QImage CLogPrintPages::Picture(int page, double dpi) {
    const QRectF full = m_layout.fullRect(QPageLayout::Inch);
    const QRectF paint = m_layout.paintRect(QPageLayout::Inch);
    QImage picture(std::max(1, static_cast<int>(std::lround(full.width() * dpi))),
                   std::max(1, static_cast<int>(std::lround(full.height() * dpi))),
                   QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(paint.left() * dpi, paint.top() * dpi);
    Paint(painter, page, dpi);
    return picture;
}

bool CLogPrintPages::PrintAll(QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (printer.outputFormat() == QPrinter::PdfFormat)
            OrvMessage("%s に書き込めません｡", printer.outputFileName().toStdString());
        else
            OrvMessage("ﾌﾟﾘﾝﾀ %s に印刷できません｡", printer.printerName().toStdString());
        return false;
    }
    // A range chosen in the printer's dialog; none prints every page.
    int from = 1;
    int to = m_pages;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(m_pages, std::max(from, printer.toPage()));
    }
    const double dpi = printer.resolution();
    try {
        for (int page = from; page <= to; ++page) {
            if (page > from) printer.newPage();
            Paint(painter, page - 1, dpi);
        }
    } catch (const CException& e) {
        painter.end();
        OrvMessage(CLogPrintModel::kReadFailedText, DbErrorWithCause(e));
        return false;
    }
    return painter.end();
}

bool PrintLogToPdf(CLogPrintModel& model, const QPageLayout& layout, const QString& path) {
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    pdf.setPageLayout(layout);
    CLogPrintPages pages(model, layout);
    return pages.PrintAll(pdf);
}

// ---------------------------------------------------------------------------------------------
// CLogPrintChoiceDlg

CLogPrintChoiceDlg::CLogPrintChoiceDlg(CLogPrintModel& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
    setObjectName(QStringLiteral("LogPrintChoice"));
    setWindowTitle(QString::fromUtf8(CLogPrintModel::kTitle));
    auto* layout = new QVBoxLayout(this);
    const char* names[] = {"allRows", "shownRows", "selectedRows"};
    bool checked = false;
    for (int c = 0; c < 3; ++c) {
        const auto choice = static_cast<CLogPrintModel::Choice>(c);
        auto* button = new QRadioButton(Text(model.ChoiceText(choice)), this);
        button->setObjectName(QString::fromLatin1(names[c]));
        button->setEnabled(model.Offers(choice));
        if (choice == model.choice && button->isEnabled()) {
            button->setChecked(true);
            checked = true;
        }
        m_choices[static_cast<std::size_t>(c)] = button;
        layout->addWidget(button);
    }
    if (!checked) {
        for (QRadioButton* button : m_choices) {
            if (!button->isEnabled()) continue;
            button->setChecked(true);
            break;
        }
    }
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CLogPrintChoiceDlg::accept() {
    for (std::size_t c = 0; c < m_choices.size(); ++c)
        if (m_choices[c]->isChecked()) m_model.choice = static_cast<CLogPrintModel::Choice>(c);
    QDialog::accept();
}

// ---------------------------------------------------------------------------------------------
// CLogPreviewDlg

namespace {
// The preview's sheet: about the size of the paper on a screen.
constexpr double kPreviewDpi = 96.0;
}  // namespace

CLogPreviewDlg::CLogPreviewDlg(CLogPrintModel& model, QPrinter& printer, QWidget* parent)
    : QDialog(parent), m_model(model), m_printer(printer), m_pages(model, printer.pageLayout()) {
    setObjectName(QStringLiteral("LogPreview"));
    setWindowTitle(QStringLiteral("印刷ﾌﾟﾚﾋﾞｭｰ"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    const auto button = [this, bar](const char* text, const char* name) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    QPushButton* print = button("印刷(&R)...", "print");
    QPushButton* pdf = button("PDF に保存(&D)...", "savePdf");
    m_previous = button("前ﾍﾟｰｼﾞ(&P)", "previousPage");
    m_next = button("次ﾍﾟｰｼﾞ(&N)", "nextPage");
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("page"));
    m_pageBox->setRange(1, m_pages.PageCount());
    bar->addWidget(m_pageBox);
    auto* count = new QLabel(QStringLiteral("/ %1 ﾍﾟｰｼﾞ").arg(m_pages.PageCount()), this);
    count->setObjectName(QStringLiteral("pageCount"));
    bar->addWidget(count);
    bar->addStretch(1);
    QPushButton* close = button("閉じる", "close");
    layout->addLayout(bar);

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("pagePicture"));
    m_picture->setAlignment(Qt::AlignCenter);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(m_picture);
    scroll->setWidgetResizable(true);
    scroll->setBackgroundRole(QPalette::Dark);
    layout->addWidget(scroll, 1);

    connect(print, &QPushButton::clicked, this, &CLogPreviewDlg::Print);
    connect(pdf, &QPushButton::clicked, this, &CLogPreviewDlg::SavePdf);
    connect(m_previous, &QPushButton::clicked, this, [this] { ShowPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { ShowPage(m_page + 1); });
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int value) { ShowPage(value - 1); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 760);
    ShowPage(0);
}

void CLogPreviewDlg::ShowPage(int page) {
    page = std::clamp(page, 0, m_pages.PageCount() - 1);
    m_page = page;
    QImage picture;
    try {
        picture = m_pages.Picture(page, kPreviewDpi);
    } catch (const CException& e) {
        OrvMessage(CLogPrintModel::kReadFailedText, DbErrorWithCause(e));
    }
    m_picture->setPixmap(QPixmap::fromImage(picture));
    const QSignalBlocker quiet(m_pageBox);
    m_pageBox->setValue(page + 1);
    m_previous->setEnabled(page > 0);
    m_next->setEnabled(page + 1 < m_pages.PageCount());
}

void CLogPreviewDlg::Print() {
    QPrintDialog dialog(&m_printer, this);
    dialog.setWindowTitle(QStringLiteral("印刷"));
    dialog.setMinMax(1, m_pages.PageCount());
    if (dialog.exec() != QDialog::Accepted) return;
    CLogPrintPages pages(m_model, m_printer.pageLayout());
    pages.PrintAll(m_printer);
}

void CLogPreviewDlg::SavePdf() {
    CFileChooser chooser(this, QStringLiteral("PDF に保存"), QString(),
                         QStringLiteral("PDF ﾌｧｲﾙ (*.pdf)"));
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setDefaultSuffix(QStringLiteral("pdf"));
    const std::optional<QString> path = chooser.Choose();
    if (!path) return;
    PrintLogToPdf(m_model, m_printer.pageLayout(), *path);
}

void RegisterLogPrintDialog(CQtUiServices& ui, std::function<QPrinter&()> printer) {
    ui.RegisterDialog<CLogPrintModel>([printer](CLogPrintModel& model, QWidget* parent) {
        CLogPrintChoiceDlg choice(model, parent);
        if (choice.exec() != QDialog::Accepted) return IDCANCEL;
        QPrinter& target = printer();
        if (model.preview) {
            CLogPreviewDlg preview(model, target, parent);
            preview.exec();
            return IDOK;
        }
        QPrintDialog dialog(&target, parent);
        dialog.setWindowTitle(QStringLiteral("印刷"));
        CLogPrintPages pages(model, target.pageLayout());
        dialog.setMinMax(1, pages.PageCount());
        if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
        CLogPrintPages printed(model, target.pageLayout());
        return printed.PrintAll(target) ? IDOK : IDCANCEL;
    });
}
