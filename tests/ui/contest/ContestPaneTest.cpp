// Contest mode in the running program: started from its menu and dialog, QSOs typed on the form
// with the keys, the pane answering what is typed and counting every save.

#include <QComboBox>
#include <QDateTime>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QtTest>
#include <memory>

#include "document/ContestSession.h"
#include "document/KorvaneDoc.h"
#include "support/ProgramOnLog.h"
#include "support/QtTestSupport.h"
#include "ui/contest/ContestDlgs.h"
#include "ui/contest/ContestPane.h"

class ContestPaneTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CProgramOnLog> m_program;
    CProgramOnLog& P() const { return *m_program; }

    QAction* MenuItem(const QString& menuText, const QString& itemText) {
        for (QAction* menu : P().Frame()->menuBar()->actions()) {
            if (menu->text() != menuText || !menu->menu()) continue;
            for (QAction* action : menu->menu()->actions())
                if (action->text().startsWith(itemText)) return action;
        }
        return nullptr;
    }
    CContestPane* Pane() const { return P().Frame()->findChild<CContestPane*>(); }
    QString PaneText(const char* name) const {
        return Pane()->findChild<QLabel*>(QString::fromUtf8(name))->text();
    }
    void Type(const char* field, const QString& text) {
        QLineEdit* edit = P().Field(field);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

private slots:
    void init() {
        m_program = std::make_unique<CProgramOnLog>(std::vector<CQsoRecord>{});
        QVERIFY(P().Started());
        P().Doc().SetNoBeforeCheck(1);
    }
    void cleanup() { m_program.reset(); }

    void theContestMenuKeepsTheOtherMenusAndTheirKeys() {
        QStringList titles;
        for (QAction* menu : P().Frame()->menuBar()->actions()) titles << menu->text();
        QCOMPARE(titles, QStringList({"ﾌｧｲﾙ(&F)", "編集(&E)", "表示(&V)", "ﾚｺｰﾄﾞ(&R)", "ﾒﾝﾃﾅﾝｽ(&M)",
                                      "QSL(&Q)", "環境設定(&E)", "QSO1(&1)", "QSO2(&2)",
                                      "ｺﾝﾃｽﾄ(&T)", "賞(&W)", "ﾍﾙﾌﾟ(&H)"}));
        QAction* stop = MenuItem(QStringLiteral("ｺﾝﾃｽﾄ(&T)"), QStringLiteral("ｺﾝﾃｽﾄの終了(&E)"));
        QVERIFY(stop != nullptr);
        QTRY_VERIFY(!stop->isEnabled());
        QVERIFY(!P().Frame()->findChild<QDockWidget*>(QStringLiteral("ContestDock"))->isVisible());
    }

    void typingAndSavingShowInThePane() {
        QAction* start = MenuItem(QStringLiteral("ｺﾝﾃｽﾄ(&T)"), QStringLiteral("ｺﾝﾃｽﾄの開始(&S)"));
        QVERIFY(start != nullptr);
        QTRY_VERIFY(start->isEnabled());
        const QDateTime now = QDateTime::currentDateTime();
        bool handled = false;
        WhenShown<CContestStartDlg>([&](CContestStartDlg* dialog) {
            handled = true;
            auto* contest = dialog->findChild<QComboBox*>(QStringLiteral("contest"));
            contest->setCurrentIndex(contest->findText(QStringLiteral("ALL JAコンテスト")));
            QVERIFY(contest->currentIndex() >= 0);
            CheckLayoutAndSave(*dialog, QStringLiteral("contest-start"));
            const auto set = [dialog](const char* name, const QString& text) {
                auto* edit = dialog->findChild<QLineEdit*>(QString::fromUtf8(name));
                edit->selectAll();
                QTest::keyClicks(edit, text);
            };
            set("start", now.addSecs(-3600).toString(QStringLiteral("yyyy-MM-dd HH:mm")));
            set("end", now.addSecs(3600 * 23).toString(QStringLiteral("yyyy-MM-dd HH:mm")));
            set("myNumber", QStringLiteral("10H"));
            dialog->accept();
        });
        start->trigger();
        QVERIFY(handled);
        QVERIFY(P().Doc().Contest() != nullptr);
        QTRY_VERIFY(
            P().Frame()->findChild<QDockWidget*>(QStringLiteral("ContestDock"))->isVisible());
        QCOMPARE(PaneText("contestTitle"), QStringLiteral("ALL JAコンテスト"));
        QCOMPARE(PaneText("contestSent"), QStringLiteral("送信ﾅﾝﾊﾞｰ: 10H"));

        Type("Call", QStringLiteral("ja1aaa"));
        QTest::keyClick(P().Field("Call"), Qt::Key_Return);
        Type("His", QStringLiteral("59"));
        Type("My", QStringLiteral("59"));
        Type("Freq", QStringLiteral("7.080"));
        Type("Mode", QStringLiteral("SSB"));
        Type("Rem1", QStringLiteral("13H"));
        QCOMPARE(PaneText("contestCheck"), QStringLiteral("NEW MULTI 13"));
        QTest::keyClick(P().Field("Rem1"), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(P().Doc().RowCount(), 1L);
        QCOMPARE(PaneText("contestTotal"), QStringLiteral("QSO 1  得点 1  ﾏﾙﾁ 1  総得点 1"));
        auto* bands = Pane()->findChild<QTableWidget*>(QStringLiteral("contestBands"));
        QCOMPARE(bands->rowCount(), 1);
        QCOMPARE(bands->item(0, 0)->text(), QStringLiteral("7"));
        QCOMPARE(bands->item(0, 1)->text(), QStringLiteral("1"));

        // The same station again: the pane says so as soon as the call is typed.
        Type("Call", QStringLiteral("ja1aaa"));
        Type("Freq", QStringLiteral("7.085"));
        Type("Mode", QStringLiteral("SSB"));
        QCOMPARE(PaneText("contestCheck"), QStringLiteral("DUPE 重複"));

        QAction* stop = MenuItem(QStringLiteral("ｺﾝﾃｽﾄ(&T)"), QStringLiteral("ｺﾝﾃｽﾄの終了(&E)"));
        QTRY_VERIFY(stop->isEnabled());
        stop->trigger();
        QVERIFY(P().Doc().Contest() == nullptr);
        QTRY_VERIFY(
            !P().Frame()->findChild<QDockWidget*>(QStringLiteral("ContestDock"))->isVisible());
    }
};

QTEST_MAIN(ContestPaneTest)
#include "ContestPaneTest.moc"
