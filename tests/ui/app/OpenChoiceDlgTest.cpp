#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <string>
#include <vector>

#include "document/Startup.h"
#include "support/QtTestSupport.h"
#include "ui/app/OpenChoiceDlg.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/QtUiServices.h"

namespace {

QRadioButton* Choice(QWidget* dialog, int index) {
    return dialog->findChild<QRadioButton*>(QStringLiteral("choice%1").arg(index));
}

// Clicks a choice on its round button, where the operator aims.
void ClickChoice(QWidget* dialog, int index) {
    QRadioButton* choice = Choice(dialog, index);
    QTest::mouseClick(choice, Qt::LeftButton, Qt::NoModifier, QPoint(6, choice->height() / 2));
}

// The radio buttons in the order of their choice indexes.
QList<QRadioButton*> Choices(QWidget* dialog) {
    QList<QRadioButton*> choices;
    for (int index = 0; index <= COpenChoiceDlg::ChoiceNewFile; ++index) {
        choices << Choice(dialog, index);
    }
    return choices;
}

struct Shown {
    QStringList texts;
    QList<bool> enabled;
    int checked = -1;
};

Shown WhatIsShown(QWidget* dialog) {
    Shown shown;
    const QList<QRadioButton*> choices = Choices(dialog);
    for (int index = 0; index < choices.size(); ++index) {
        QRadioButton* choice = choices[index];
        if (choice == nullptr) {
            shown.texts << QStringLiteral("<missing>");
            shown.enabled << false;
            continue;
        }
        shown.texts << choice->text();
        shown.enabled << choice->isEnabled();
        if (choice->isChecked()) shown.checked = index;
    }
    return shown;
}

const std::vector<std::string> kFourLogs = {
    "/home/ja1abc/ログ/JA1ABC.krv", "/home/ja1abc/ログ/移動運用.krv", "/home/ja1abc/7K1XYZ.krv",
    "/mnt/usb/コンテスト 2024.krv"};

}  // namespace

Q_DECLARE_METATYPE(std::vector<std::string>)

class OpenChoiceDlgTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RegisterFontSubstitutions(); }
    void showsTheTextsOfTheChooser();
    void showsTheRecentFiles_data();
    void showsTheRecentFiles();
    void eachChoiceAnswersItsIndex_data();
    void eachChoiceAnswersItsIndex();
    void cancelAnswersNoChoice_data();
    void cancelAnswersNoChoice();
    void controlsFitAndShowTheJapaneseFace();
    void theStartUpChoiceReachesThisDialog();
};

void OpenChoiceDlgTest::showsTheTextsOfTheChooser() {
    COpenChoiceDlg dialog(kFourLogs);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Korvane 開くﾌｧｲﾙを選んでください"));
    QStringList groups;
    for (QGroupBox* group : dialog.findChildren<QGroupBox*>()) groups << group->title();
    QCOMPARE(groups, QStringList({QStringLiteral("最近使ったﾌｧｲﾙ"), QStringLiteral("新しいﾌｧｲﾙ")}));
    QStringList buttons;
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) buttons << button->text();
    QCOMPARE(buttons, QStringList({QStringLiteral("OK"), QStringLiteral("ｷｬﾝｾﾙ")}));
    QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("ok"))->isDefault());
    QCOMPARE(dialog.findChildren<QRadioButton*>().size(), 6);
    QCOMPARE(dialog.Choice(), -1);
}

void OpenChoiceDlgTest::showsTheRecentFiles_data() {
    QTest::addColumn<std::vector<std::string>>("recent");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<bool>>("enabled");
    QTest::addColumn<int>("checked");

    const QString open = QStringLiteral("開くﾌｧｲﾙを選択");
    const QString create = QStringLiteral("新規にﾌｧｲﾙを作成");
    QStringList four;
    for (const std::string& path : kFourLogs) four << QString::fromStdString(path);

    QTest::newRow("first start: no recent files, a new file chosen")
        << std::vector<std::string>{} << QStringList({"", "", "", "", open, create})
        << QList<bool>({false, false, false, false, true, true}) << 5;
    QTest::newRow("four recent files: the most recent chosen")
        << kFourLogs << (four + QStringList({open, create}))
        << QList<bool>({true, true, true, true, true, true}) << 0;
    QTest::newRow("more than four: the fifth is not shown")
        << std::vector<std::string>{kFourLogs[0], kFourLogs[1], kFourLogs[2], kFourLogs[3],
                                    "/home/ja1abc/五番目.krv"}
        << (four + QStringList({open, create})) << QList<bool>({true, true, true, true, true, true})
        << 0;
    QTest::newRow("an empty entry in the middle is disabled")
        << std::vector<std::string>{kFourLogs[0], "", kFourLogs[2]}
        << QStringList({four[0], "", four[2], "", open, create})
        << QList<bool>({true, false, true, false, true, true}) << 0;
    QTest::newRow("recent file 1 empty: a new file chosen")
        << std::vector<std::string>{"", kFourLogs[1]}
        << QStringList({"", four[1], "", "", open, create})
        << QList<bool>({false, true, false, false, true, true}) << 5;
}

void OpenChoiceDlgTest::showsTheRecentFiles() {
    QFETCH(std::vector<std::string>, recent);
    QFETCH(QStringList, texts);
    QFETCH(QList<bool>, enabled);
    QFETCH(int, checked);

    COpenChoiceDlg dialog(recent);
    const Shown shown = WhatIsShown(&dialog);
    QCOMPARE(shown.texts, texts);
    QCOMPARE(shown.enabled, enabled);
    QCOMPARE(shown.checked, checked);
}

void OpenChoiceDlgTest::eachChoiceAnswersItsIndex_data() {
    QTest::addColumn<std::vector<std::string>>("recent");
    QTest::addColumn<int>("clicked");  // -1: OK without choosing
    QTest::addColumn<int>("choice");

    QTest::newRow("recent file 1") << kFourLogs << 0 << 0;
    QTest::newRow("recent file 2") << kFourLogs << 1 << 1;
    QTest::newRow("recent file 3") << kFourLogs << 2 << 2;
    QTest::newRow("recent file 4") << kFourLogs << 3 << 3;
    QTest::newRow("choose a file to open") << kFourLogs << 4 << 4;
    QTest::newRow("create a new file") << kFourLogs << 5 << 5;
    QTest::newRow("OK alone takes the most recent file") << kFourLogs << -1 << 0;
    QTest::newRow("OK alone on a first start creates a new file")
        << std::vector<std::string>{} << -1 << 5;
    QTest::newRow("a disabled recent file cannot be chosen")
        << std::vector<std::string>{} << 2 << 5;
}

void OpenChoiceDlgTest::eachChoiceAnswersItsIndex() {
    QFETCH(std::vector<std::string>, recent);
    QFETCH(int, clicked);
    QFETCH(int, choice);

    COpenChoiceDlg dialog(recent);
    bool handled = false;
    WhenShown<COpenChoiceDlg>([&](COpenChoiceDlg* shown) {
        handled = true;
        if (clicked >= 0) ClickChoice(shown, clicked);
        QTest::mouseClick(shown->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(handled);
    QCOMPARE(dialog.Choice(), choice);
}

void OpenChoiceDlgTest::theStartUpChoiceReachesThisDialog() {
    CQtUiServices ui;
    RegisterOpenChoiceDialog(ui);
    COpenChoiceModel model;
    model.recentFiles = {kFourLogs[0], kFourLogs[1], "", ""};
    WhenShown<COpenChoiceDlg>([&](COpenChoiceDlg* shown) {
        ClickChoice(shown, 1);
        QTest::mouseClick(shown->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
    });
    QCOMPARE(ui.ShowDialog(model), IDOK);
    QCOMPARE(model.choice, 1);

    WhenShown<COpenChoiceDlg>(
        [&](COpenChoiceDlg* shown) { QTest::keyClick(shown, Qt::Key_Escape); });
    QCOMPARE(ui.ShowDialog(model), IDCANCEL);
}

void OpenChoiceDlgTest::cancelAnswersNoChoice_data() {
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("the cancel button") << false;
    QTest::newRow("Escape") << true;
}

void OpenChoiceDlgTest::cancelAnswersNoChoice() {
    QFETCH(bool, byEscape);

    COpenChoiceDlg dialog(kFourLogs);
    bool handled = false;
    WhenShown<COpenChoiceDlg>([&](COpenChoiceDlg* shown) {
        handled = true;
        ClickChoice(shown, 4);
        if (byEscape) {
            QTest::keyClick(shown, Qt::Key_Escape);
        } else {
            QTest::mouseClick(shown->findChild<QPushButton*>(QStringLiteral("cancel")),
                              Qt::LeftButton);
        }
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(handled);
    QCOMPARE(dialog.Choice(), -1);
}

void OpenChoiceDlgTest::controlsFitAndShowTheJapaneseFace() {
    COpenChoiceDlg dialog({"/home/ja1abc/ログ/JA1ABC.krv", "/home/ja1abc/ログ/移動運用.krv",
                           "/home/ja1abc/7K1XYZ.krv"});
    if (QFontDatabase::hasFamily(QStringLiteral("IPAPGothic"))) {
        QCOMPARE(QFontInfo(dialog.font()).family(), QStringLiteral("IPAPGothic"));
    }
    QCOMPARE(dialog.font().pointSize(), 9);
    // 226 x 173 dialog units of the dialog's font.
    QCOMPARE(dialog.size(), CDialogUnits(dialog.font()).Size(226, 173));
    CheckLayoutAndSave(dialog, QStringLiteral("open-choice"));
}

QTEST_MAIN(OpenChoiceDlgTest)
#include "OpenChoiceDlgTest.moc"
