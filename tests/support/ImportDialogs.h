#pragma once

// What the widget tests of the import dialogs share: their controls by object name, the cells
// of their lists, answering the message boxes they show, acting while a run goes on, and the
// dialog of a menu command of the real program.

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <utility>

#include "store/KorvaneSet.h"
#include "support/LogWindow.h"
#include "support/QtTestSupport.h"
#include "ui/common/ImportDlgBase.h"
#include "ui/common/ReportList.h"

namespace import_test {

template <class Widget>
Widget* Child(QDialog* dialog, const char* name) {
    Widget* widget = dialog->findChild<Widget*>(QString::fromUtf8(name));
    if (!widget) qFatal("no control %s", name);
    return widget;
}
inline void Click(QDialog* dialog, const char* name) {
    QTest::mouseClick(Child<QAbstractButton>(dialog, name), Qt::LeftButton);
}
// The examined and imported counters of an import dialog, "examined/imported".
inline QString Counters(CImportDlgBase* dialog) {
    return dialog->ExaminedCount()->text() + "/" + dialog->ImportedCount()->text();
}
// The counters as an import of a million rows leaves them, so that the layout check measures
// seven digits in them; the bar, the counters and the "/" between them stay apart.
inline void CountAMillion(CImportDlgBase* dialog) {
    QLabel* examined = dialog->ExaminedCount();
    QLabel* imported = dialog->ImportedCount();
    examined->setText(QStringLiteral("1000000"));
    imported->setText(QStringLiteral("1000000"));
    const QRect bar = dialog->Progress()->geometry();
    QVERIFY2(bar.right() < examined->x(), "the bar runs into the examined counter");
    QVERIFY2(examined->geometry().right() < imported->x(), "the counters overlap");
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->text() != QStringLiteral("/") || label->y() != examined->y()) continue;
        QVERIFY2(!label->geometry().intersects(examined->geometry()) &&
                     !label->geometry().intersects(imported->geometry()),
                 "the / between the counters is covered");
    }
}
inline QString Text(QDialog* dialog, const char* name) {
    return Child<QLineEdit>(dialog, name)->text();
}
inline void Set(QDialog* dialog, const char* name, const QString& text) {
    Child<QLineEdit>(dialog, name)->setText(text);
}
inline QString Cell(CImportDlgBase* dialog, int row, int column) {
    return dialog->List()->model()->index(row, column).data().toString();
}

// Answers the next message box with that button, keeping its text.
inline void AnswerMessage(QString* text, QMessageBox::StandardButton button) {
    WhenShown<QMessageBox>([text, button](QMessageBox* box) {
        *text = box->text();
        box->button(button)->click();
    });
}
// Clicks the button and answers the message box it shows with OK; the box's text, or
// "<no message>".
inline QString MessageOf(QDialog* dialog, const char* button) {
    auto text = std::make_shared<QString>(QStringLiteral("<no message>"));
    AnswerMessage(text.get(), QMessageBox::Ok);
    Click(dialog, button);  // the box is modal: answered before the click returns
    return *text;
}

// While the dialog imports, once the row being examined reaches row: act, once.
inline void DuringImport(CImportDlgBase* dialog, int row, std::function<void()> act) {
    auto* timer = new QTimer(dialog);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, dialog, [=] {
        if (!dialog->IsImporting() || dialog->Progressed().index < row) return;
        timer->stop();
        act();
    });
    timer->start();
}

// Chooses the menu command of the program's main window and hands the dialog it shows to
// handler; false when the command is not offered or showed no such dialog.
template <class Dialog>
[[nodiscard]] bool FromMenu(CMainFrame* frame, int command, std::function<void(Dialog*)> handler) {
    auto shown = std::make_shared<bool>(false);
    WhenShown<Dialog>([shown, handler](Dialog* dialog) {
        *shown = true;
        handler(dialog);
    });
    return CLogWindow::ChooseMenuCommand(frame, command) && *shown;
}
template <class Dialog>
[[nodiscard]] bool FromMenu(CLogWindow& log, int command, std::function<void(Dialog*)> handler) {
    return FromMenu<Dialog>(log.Frame(), command, std::move(handler));
}

// The rows of the log JA1ABC in number order, each as show writes it.
inline QStringList LogRows(CKorvaneDoc& doc,
                           const std::function<std::string(const CQsoRecord&)>& show) {
    CKorvaneSet all(doc.GetDatabase());
    all.m_strSort = "[NO]";
    all.Open(CRecordset::forwardOnly, CKorvaneSet::SelectAllStatement("JA1ABC"),
             CRecordset::readOnly);
    QStringList rows;
    for (; !all.IsEOF(); all.MoveNext()) rows << QString::fromStdString(show(all.m_record));
    return rows;
}

}  // namespace import_test
