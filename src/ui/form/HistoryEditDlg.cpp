#include "ui/form/HistoryEditDlg.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include "document/DialogModels.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/QtUiServices.h"

CHistoryEditDlg::CHistoryEditDlg(CHistoryEditModel& model, QWidget* parent)
    : QDialog(parent), m_model(model), m_edit(new QPlainTextEdit(this)) {
    setWindowTitle(QStringLiteral("履歴編集"));
    setFont(DialogFont("MS Pｺﾞｼｯｸ", 9));
    const CDialogUnits du(font());
    setFixedSize(du.Size(270, 203));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    du.Place(ok, 0, 1, 50, 14);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    du.Place(cancel, 55, 1, 50, 14);

    // Multi-line, a vertical scroll bar, no wrapping (the lines scroll sideways), and Enter a
    // line break: the edit box takes Enter before the dialog's default button sees it.
    m_edit->setObjectName(QStringLiteral("text"));
    m_edit->setFont(DialogFont("FixedSys", 14));
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setTabChangesFocus(true);
    // Undo reaches back no further than the text the dialog opened with.
    m_edit->setPlainText(ShownText(model.text));
    du.Place(m_edit, 0, 17, 270, 186);

    connect(ok, &QPushButton::clicked, this, &CHistoryEditDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CHistoryEditDlg::reject);
    m_edit->setFocus();
}

QString CHistoryEditDlg::ShownText(const std::string& crLfText) {
    QString shown = QString::fromStdString(crLfText);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A lone CR is a line break too, as the split of the text reads it.
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

std::string CHistoryEditDlg::EditedText(const QString& shown) {
    QString text = shown;
    // The document's raw text keeps non-breaking spaces, which its plain text would turn into
    // blanks; its line breaks are paragraph separators.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text.toStdString();
}

void CHistoryEditDlg::accept() {
    m_model.text = EditedText(m_edit->document()->toRawText());
    QDialog::accept();
}

void RegisterHistoryEditDialog(CQtUiServices& ui) {
    ui.RegisterDialog<CHistoryEditModel>([](CHistoryEditModel& model, QWidget* parent) {
        CHistoryEditDlg dialog(model, parent);
        return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
}
