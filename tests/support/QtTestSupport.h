#pragma once

// Helpers of the widget tests: answering a modal dialog ahead of time, and checking that a
// dialog's controls fit (saving a screenshot when KORVANE_SCREENSHOT_DIR names a folder).

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "support/TextFits.h"
#include "ui/common/FileChooser.h"

// How long a dialog answered ahead of time may take to appear, and to close once answered.
constexpr int kDialogDeadlineMs = 10000;

// Answers the next modal dialog of type Dialog ahead of time: the handler runs once the dialog
// is shown, active (its first control has the focus) and inside its event loop. A dialog that
// does not appear by the deadline, or is still open after its answer, fails the test, and the
// modal window then open is closed so that the test goes on instead of waiting for ever.
template <class Dialog>
void WhenShown(std::function<void(Dialog*)> handler, const char* file = __builtin_FILE(),
               int line = __builtin_LINE()) {
    struct Watch {
        std::function<void(Dialog*)> handler;
        QElapsedTimer clock;
        QPointer<Dialog> answered;
        bool handled = false;
        const char* file;
        int line;
    };
    auto watch = std::make_shared<Watch>();
    watch->handler = std::move(handler);
    watch->clock.start();
    watch->file = file;
    watch->line = line;
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [watch, poll]() {
        if (!watch->handled) {
            // The window system activates a new window a moment after it is shown.
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (dialog && dialog->isActiveWindow()) {
                watch->handled = true;
                watch->answered = dialog;
                watch->handler(dialog);
            }
        } else if (watch->answered.isNull() || !watch->answered->isVisible()) {
            *poll = nullptr;  // answered and closed: done (and the cycle through poll broken)
            return;
        }
        if (watch->clock.elapsed() > kDialogDeadlineMs) {
            QTest::qFail(watch->handled ? "the answered dialog did not close"
                                        : "the dialog expected here was never shown and active",
                         watch->file, watch->line);
            if (QWidget* open = QApplication::activeModalWidget()) open->close();
            *poll = nullptr;
            return;
        }
        QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(10, *poll);
}

// For a dialog that must not appear: for the next ms milliseconds, closes a modal Dialog if one
// is shown and sets shown, so that the test can fail on it instead of waiting for ever.
template <class Dialog>
void CloseIfShown(bool& shown, int ms) {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [&shown, ms, clock, poll]() {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            shown = true;
            dialog->close();
        }
        if (clock->elapsed() > ms) {
            *poll = nullptr;
            return;
        }
        QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(10, *poll);
}

// Answers the program's file choosers in place of the operator while it lives: answer gets the
// chooser as it would be shown and answers a name, or nullopt for cancel. Counts the choosers
// asked; one that was never asked fails the test.
class CFileChooserScript {
public:
    explicit CFileChooserScript(FileChooserAnswer answer, const char* file = __builtin_FILE(),
                                int line = __builtin_LINE())
        : m_file(file), m_line(line) {
        SetFileChooserAnswer([this, answer = std::move(answer)](CFileChooser& chooser) {
            ++m_asked;
            return answer(chooser);
        });
    }
    ~CFileChooserScript() {
        SetFileChooserAnswer({});
        if (m_asked == 0)
            QTest::qFail("the file chooser expected here was never shown", m_file, m_line);
    }
    CFileChooserScript(const CFileChooserScript&) = delete;
    CFileChooserScript& operator=(const CFileChooserScript&) = delete;

    int Asked() const { return m_asked; }

private:
    const char* m_file;
    int m_line;
    int m_asked = 0;
};

// The names a chooser's file type list shows the operator, as Qt's own dialog shows them; with
// KORVANE_SCREENSHOT_DIR set, the chooser is saved there as file-chooser.png.
inline QStringList ShownFilterNames(CFileChooser& chooser) {
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.show();
    QStringList names;
    if (auto* types = chooser.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        for (int i = 0; i < types->count(); ++i) names << types->itemText(i);
    const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        chooser.grab().save(QDir(folder).filePath(QStringLiteral("file-chooser.png")));
    chooser.hide();
    return names;
}

// Every control lies inside the dialog and shows its whole text, measured in its font against
// the room its box leaves (TextCutIn); with KORVANE_SCREENSHOT_DIR
// set, the dialog is also saved there as name.png.
inline void CheckLayoutAndSave(QDialog& dialog, const QString& name) {
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRect inside = dialog.rect();
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QVERIFY2(inside.contains(child->geometry()), qPrintable(child->objectName()));
        const QString cut = TextCutIn(child);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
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
