#include "ui/qsl/QslPrintDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <optional>

#include "document/QslPrintModel.h"
#include "toolkit/docview/Messages.h"
#include "toolkit/docview/UiServices.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/QtUiServices.h"
#include "ui/qsl/QslPainter.h"

namespace {

QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    // The whole text in the dialog's face, which is wider here than the style's guess.
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(text) + 16);
    return button;
}

QDoubleSpinBox* Margin(const char* name, int tenths, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0, 50);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" mm"));
    box->setValue(tenths / 10.0);
    return box;
}

int Tenths(const QDoubleSpinBox* box) { return qRound(box->value() * 10); }

}  // namespace

CQslPrintDlg::CQslPrintDlg(CQslPrintModel& model, QWidget* parent,
                           std::function<const QPrinter*()> chosenPrinter)
    : QDialog(parent),
      m_model(model),
      m_summary(new QLabel(this)),
      m_cards(new QRadioButton(QStringLiteral("ﾊｶﾞｷ (100 × 148 mm)(&C)"), this)),
      m_labels(new QRadioButton(QStringLiteral("A4 のﾗﾍﾞﾙ(&L)"), this)),
      m_rows(new QSpinBox(this)),
      m_columns(new QSpinBox(this)),
      m_top(Margin("topMargin", model.sheet.top, this)),
      m_bottom(Margin("bottomMargin", model.sheet.bottom, this)),
      m_left(Margin("leftMargin", model.sheet.left, this)),
      m_right(Margin("rightMargin", model.sheet.right, this)),
      m_sentDate(new QComboBox(this)),
      m_list(new QListWidget(this)),
      m_chosenPrinter(std::move(chosenPrinter)) {
    setWindowTitle(QStringLiteral("QSLｶｰﾄﾞ･ﾗﾍﾞﾙの印刷"));
    setFont(DialogFont("MS Pｺﾞｼｯｸ", 9));
    m_summary->setObjectName(QStringLiteral("summary"));
    m_cards->setObjectName(QStringLiteral("cards"));
    m_labels->setObjectName(QStringLiteral("labels"));
    m_rows->setObjectName(QStringLiteral("rows"));
    m_rows->setRange(1, 20);
    m_rows->setValue(model.sheet.rows);
    m_columns->setObjectName(QStringLiteral("columns"));
    m_columns->setRange(1, 6);
    m_columns->setValue(model.sheet.columns);
    (model.kind == QslPrintKind::labels ? m_labels : m_cards)->setChecked(true);
    m_sentDate->setObjectName(QStringLiteral("sentDate"));
    m_sentDate->addItem(QStringLiteral("記入しない"));
    m_sentDate->addItem(QStringLiteral("Rem1 に送付日を記入"));
    m_sentDate->addItem(QStringLiteral("Rem2 に送付日を記入"));
    m_sentDate->setCurrentIndex(static_cast<int>(model.sentDate));
    m_list->setObjectName(QStringLiteral("cardList"));

    auto* kind = new QGroupBox(QStringLiteral("印刷するもの"), this);
    auto* kindLayout = new QVBoxLayout(kind);
    kindLayout->addWidget(m_cards);
    kindLayout->addWidget(m_labels);
    auto* sheet = new QGroupBox(QStringLiteral("ﾗﾍﾞﾙ用紙"), this);
    auto* sheetLayout = new QFormLayout(sheet);
    sheetLayout->addRow(QStringLiteral("行(&R)"), m_rows);
    sheetLayout->addRow(QStringLiteral("列(&O)"), m_columns);
    sheetLayout->addRow(QStringLiteral("上の余白"), m_top);
    sheetLayout->addRow(QStringLiteral("下の余白"), m_bottom);
    sheetLayout->addRow(QStringLiteral("左の余白"), m_left);
    sheetLayout->addRow(QStringLiteral("右の余白"), m_right);
    auto* sent = new QFormLayout;
    sent->addRow(QStringLiteral("SND にするとき(&D)"), m_sentDate);

    QPushButton* preview = Button(QStringLiteral("ﾌﾟﾚﾋﾞｭｰ(&V)..."), "preview", this);
    QPushButton* print = Button(QStringLiteral("印刷(&P)..."), "print", this);
    QPushButton* pdf = Button(QStringLiteral("PDF に保存(&F)..."), "pdf", this);
    QPushButton* close = Button(QStringLiteral("閉じる"), "close", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(preview);
    buttons->addWidget(print);
    buttons->addWidget(pdf);
    buttons->addStretch();
    buttons->addWidget(close);

    auto* left = new QVBoxLayout;
    left->addWidget(kind);
    left->addWidget(sheet);
    left->addLayout(sent);
    left->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addWidget(m_list, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    const CDialogUnits du(font());
    resize(du.Size(330, 200));

    for (QRadioButton* choice : {m_cards, m_labels})
        connect(choice, &QRadioButton::toggled, this, &CQslPrintDlg::ShowCards);
    for (QSpinBox* box : {m_rows, m_columns})
        connect(box, &QSpinBox::valueChanged, this, &CQslPrintDlg::ShowCards);
    for (QDoubleSpinBox* box : {m_top, m_bottom, m_left, m_right})
        connect(box, &QDoubleSpinBox::valueChanged, this, &CQslPrintDlg::ShowCards);
    connect(m_sentDate, &QComboBox::currentIndexChanged, this, &CQslPrintDlg::TakeChoices);
    connect(preview, &QPushButton::clicked, this, &CQslPrintDlg::Preview);
    connect(print, &QPushButton::clicked, this, &CQslPrintDlg::Print);
    connect(pdf, &QPushButton::clicked, this, &CQslPrintDlg::SavePdf);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    ShowCards();
}

void CQslPrintDlg::TakeChoices() {
    m_model.kind = m_labels->isChecked() ? QslPrintKind::labels : QslPrintKind::cards;
    m_model.sheet.rows = m_rows->value();
    m_model.sheet.columns = m_columns->value();
    m_model.sheet.top = Tenths(m_top);
    m_model.sheet.bottom = Tenths(m_bottom);
    m_model.sheet.left = Tenths(m_left);
    m_model.sheet.right = Tenths(m_right);
    m_model.sentDate = static_cast<QslSentDate>(m_sentDate->currentIndex());
}

void CQslPrintDlg::ShowCards() {
    TakeChoices();
    const bool labels = m_model.kind == QslPrintKind::labels;
    for (QWidget* box :
         std::initializer_list<QWidget*>{m_rows, m_columns, m_top, m_bottom, m_left, m_right})
        box->setEnabled(labels);
    const std::vector<CQslCard> cards = m_model.Cards();
    m_list->clear();
    for (const CQslCard& card : cards)
        m_list->addItem(QStringLiteral("%1  %2 QSO")
                            .arg(QString::fromStdString(card.call))
                            .arg(card.qsos.size()));
    m_summary->setText(QStringLiteral("QSL を送る QSO: %1 件 (%2 %3 枚)")
                           .arg(m_model.qsos.size())
                           .arg(labels ? QStringLiteral("ﾗﾍﾞﾙ") : QStringLiteral("ｶｰﾄﾞ"))
                           .arg(cards.size()));
}

bool CQslPrintDlg::Paint(QPrinter& printer) {
    TakeChoices();
    return QslPaintPages(printer, m_model.Pages());
}

void CQslPrintDlg::Preview() {
    TakeChoices();
    QPrinter printer(QPrinter::HighResolution);
    QslSetUpPrinter(printer, m_model.kind);
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("qslPreview"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* shown) { Paint(*shown); });
    preview.exec();
}

void CQslPrintDlg::Print() {
    if (m_model.qsos.empty()) return;
    TakeChoices();
    QPrinter printer(QPrinter::HighResolution);
    // The printer of ﾌﾟﾘﾝﾀの設定; the paper is the card's or the sheet's whatever it chose.
    if (const QPrinter* chosen = m_chosenPrinter ? m_chosenPrinter() : nullptr)
        printer.setPrinterName(chosen->printerName());
    QslSetUpPrinter(printer, m_model.kind);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    if (!Paint(printer)) {
        OrvMessage("%s", "印刷できませんでした｡");
        return;
    }
    m_model.AfterPrint();
    ShowCards();
}

void CQslPrintDlg::SavePdf() {
    if (m_model.qsos.empty()) return;
    TakeChoices();
    FileDialogRequest request;
    request.title = "PDF ﾌｧｲﾙに保存";
    request.initialPath = "QSL.pdf";
    request.defaultSuffix = "pdf";
    request.filters = {"PDF ﾌｧｲﾙ (*.pdf)", "すべてのﾌｧｲﾙ (*)"};
    const std::optional<std::string> chosen = UiServices().ChooseSaveFile(request);
    if (!chosen || chosen->empty()) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(*chosen));
    QslSetUpPrinter(printer, m_model.kind);
    if (!Paint(printer)) {
        OrvMessage("%s に書き込めません｡", *chosen);
        return;
    }
    m_model.AfterPrint();
    ShowCards();
}

void RegisterQslPrintDialog(CQtUiServices& ui, std::function<const QPrinter*()> chosenPrinter) {
    ui.RegisterDialog<CQslPrintModel>(
        [chosenPrinter = std::move(chosenPrinter)](CQslPrintModel& model, QWidget* parent) {
            CQslPrintDlg dialog(model, parent, chosenPrinter);
            dialog.exec();
            return IDOK;
        });
}
