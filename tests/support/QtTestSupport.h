#pragma once

// Helpers of the widget tests: answering a modal dialog ahead of time, and checking that a
// dialog's controls fit (saving a screenshot when KORVANE_SCREENSHOT_DIR names a folder).

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

// Answers the next modal dialog of type Dialog ahead of time: the handler runs once the dialog
// is shown and inside its event loop. Gives up after a while so that a dialog that never shows
// fails the test instead of stalling it.
template <class Dialog>
void WhenShown(std::function<void(Dialog*)> handler, int triesLeft = 500) {
    QTimer::singleShot(10, [handler = std::move(handler), triesLeft]() {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            handler(dialog);
        } else if (triesLeft > 0) {
            WhenShown<Dialog>(handler, triesLeft - 1);
        }
    });
}

// Every control lies inside the dialog and shows its whole text; with KORVANE_SCREENSHOT_DIR
// set, the dialog is also saved there as name.png.
inline void CheckLayoutAndSave(QDialog& dialog, const QString& name) {
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRect inside = dialog.rect();
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QVERIFY2(inside.contains(child->geometry()), qPrintable(child->objectName()));
        if (auto* label = qobject_cast<QLabel*>(child)) {
            QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
            QVERIFY2(label->sizeHint().height() <= label->height(), qPrintable(label->text()));
        } else if (auto* button = qobject_cast<QPushButton*>(child)) {
            const int textWidth = button->fontMetrics().horizontalAdvance(button->text());
            QVERIFY2(textWidth + 8 <= button->width(), qPrintable(button->text()));
        }
    }
    const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(dialog.grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    }
}
