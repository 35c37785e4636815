// The direct SQL dialog, opened from the running program's maintenance menu.

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "document/KorvaneDoc.h"
#include "support/ProgramOnLog.h"
#include "support/QtTestSupport.h"
#include "toolkit/db/DBException.h"
#include "ui/views/DirectSqlDlg.h"

class DirectSqlDlgTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CProgramOnLog> m_program;

    CProgramOnLog& P() const { return *m_program; }

    // The item "SQL文の実行(&S)" of the maintenance menu, chosen as from the menu bar.
    void ChooseDirectSql() {
        QAction* item = nullptr;
        for (QAction* menu : P().Frame()->menuBar()->actions()) {
            if (menu->text() != QStringLiteral("ﾒﾝﾃﾅﾝｽ(&M)") || !menu->menu()) continue;
            for (QAction* action : menu->menu()->actions())
                if (action->text().startsWith(QStringLiteral("SQL文の実行(&S)"))) item = action;
        }
        QVERIFY(item != nullptr);
        QTRY_VERIFY(item->isEnabled());
        item->trigger();
    }

    static void Type(CDirectSqlDlg* dialog, const QString& statement) {
        auto* edit = dialog->findChild<QPlainTextEdit*>(QStringLiteral("statement"));
        edit->selectAll();
        QTest::keyClicks(edit, statement);
    }
    static void Run(CDirectSqlDlg* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("run")), Qt::LeftButton);
    }
    static QString Text(CDirectSqlDlg* dialog) {
        return dialog->findChild<QPlainTextEdit*>(QStringLiteral("statement"))->toPlainText();
    }

private slots:
    void init() {
        m_program = std::make_unique<CProgramOnLog>(std::vector<CQsoRecord>{
            MakeTestQso("JA1XYZ", 1, "CW"), MakeTestQso("JA2AAA", 2, "CW")});
        QVERIFY(P().Started());
        QCOMPARE(P().LogCalls(), QStringList({QStringLiteral("JA2AAA"), QStringLiteral("JA1XYZ")}));
    }
    void cleanup() { m_program.reset(); }

    // An INSERT and an UPDATE, each run with the button; the log list shows both once the
    // dialog is closed with ｷｬﾝｾﾙ, and not before.
    void statementsTakeEffectAndTheLogListShowsThemOnceClosed() {
        bool handled = false;
        WhenShown<CDirectSqlDlg>([&](CDirectSqlDlg* dialog) {
            handled = true;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("SQL 直接実行"));
            QCOMPARE(Text(dialog), QString());
            CheckLayoutAndSave(*dialog, QStringLiteral("direct-sql"));
            // Enter types a line break: the statement is run with the button only.
            Type(dialog, QStringLiteral("INSERT INTO [JA1ABC] ([NO], [CALL], [DATE])"));
            QTest::keyClick(dialog->findChild<QPlainTextEdit*>(), Qt::Key_Return);
            QVERIFY(dialog->isVisible());
            QTest::keyClicks(dialog->findChild<QPlainTextEdit*>(),
                             QStringLiteral("VALUES (9, 'JR3QQQ', '2024-06-01 09:00:00')"));
            QCOMPARE(Text(dialog), QStringLiteral("INSERT INTO [JA1ABC] ([NO], [CALL], [DATE])\n"
                                                  "VALUES (9, 'JR3QQQ', '2024-06-01 09:00:00')"));
            Run(dialog);
            QVERIFY(dialog->isVisible());
            Type(dialog,
                 QStringLiteral("UPDATE [JA1ABC] SET [CALL]='JA2BBB' WHERE [CALL]='JA2AAA'"));
            Run(dialog);
            QVERIFY(dialog->isVisible());
            QCOMPARE(Text(dialog),
                     QStringLiteral("UPDATE [JA1ABC] SET [CALL]='JA2BBB' WHERE [CALL]='JA2AAA'"));
            QCOMPARE(P().Doc().RowCount(), 2L);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancel")),
                              Qt::LeftButton);
        });
        ChooseDirectSql();
        QVERIFY(handled);
        QCOMPARE(P().Doc().RowCount(), 3L);
        QCOMPARE(P().LogCalls(), QStringList({QStringLiteral("JR3QQQ"), QStringLiteral("JA2BBB"),
                                              QStringLiteral("JA1XYZ")}));
    }

    // Each run says under the text what it did: the rows changed, also none; a failed run
    // does not leave the count of the one before.
    void eachRunSaysHowManyRowsItChanged() {
        QStringList said;
        WhenShown<CDirectSqlDlg>([&](CDirectSqlDlg* dialog) {
            auto* result = dialog->findChild<QLabel*>(QStringLiteral("result"));
            QVERIFY(result != nullptr);
            QCOMPARE(result->text(), QString());
            for (const char* statement : {"UPDATE [JA1ABC] SET [MODE]='SSB'",
                                          "UPDATE [JA1ABC] SET [MODE]='FM' "
                                          "WHERE [CALL]='JA9NONE'",
                                          "UPDATE [nowhere] SET [CALL]='X'"}) {
                Type(dialog, QString::fromUtf8(statement));
                if (QByteArray(statement).contains("nowhere"))
                    WhenShown<QMessageBox>(
                        [](QMessageBox* box) { box->buttons().front()->click(); });
                Run(dialog);
                said << result->text();
                if (said.size() == 1) CheckLayoutAndSave(*dialog, QStringLiteral("direct-sql-run"));
                // Fits beside the buttons, uncut.
                QVERIFY(result->fontMetrics().horizontalAdvance(result->text()) <=
                        result->contentsRect().width());
            }
            dialog->close();
        });
        ChooseDirectSql();
        QCOMPARE(said, QStringList({QStringLiteral("実行しました。変更した行: 2"),
                                    QStringLiteral("実行しました。変更した行: 0"),
                                    QStringLiteral("実行できませんでした。")}));
    }

    // The engine's message in a box; the dialog stays with the text for its correction, and
    // closing it by its close box changes nothing in the log.
    void aDatabaseErrorIsShownAndTheDialogStaysOpen() {
        const char* statement = "UPDATE [nowhere] SET [CALL]='X'";
        QString engineMessage;
        try {
            P().Doc().GetDatabase()->ExecuteSQL(statement);
        } catch (const CDBException& e) {
            engineMessage = QString::fromStdString(e.ErrorMessage());
        }
        QVERIFY(!engineMessage.isEmpty());
        QString shown;
        bool stayedOpen = false;
        WhenShown<CDirectSqlDlg>([&](CDirectSqlDlg* dialog) {
            Type(dialog, QString::fromUtf8(statement));
            WhenShown<QMessageBox>([&](QMessageBox* box) {
                shown = box->text();
                QCOMPARE(box->buttons().size(), 1);
                box->buttons().front()->click();
            });
            Run(dialog);
            stayedOpen = dialog->isVisible() && Text(dialog) == QString::fromUtf8(statement);
            dialog->close();
        });
        ChooseDirectSql();
        // What happened and why in Japanese, then the engine's own words.
        QCOMPARE(shown, QStringLiteral("SQL 文を実行できませんでした。\n"
                                       "データベースにテーブルまたは列がありません。\n") +
                            engineMessage);
        QVERIFY(stayedOpen);
        QCOMPARE(P().Doc().RowCount(), 2L);
        QCOMPARE(P().LogCalls(), QStringList({QStringLiteral("JA2AAA"), QStringLiteral("JA1XYZ")}));
    }

    // BEGIN typed and run, an INSERT after it, the dialog closed without COMMIT: the program
    // asks whether to commit (いいえ the default), いいえ rolls it back and says so, and the
    // program's own saves go through afterwards.
    void aTransactionLeftOpenIsRolledBackWhenTheDialogCloses() {
        QStringList boxes;
        WhenShown<CDirectSqlDlg>([&](CDirectSqlDlg* dialog) {
            Type(dialog, QStringLiteral("BEGIN"));
            Run(dialog);
            Type(dialog, QStringLiteral("INSERT INTO [JA1ABC] ([NO], [CALL], [DATE]) "
                                        "VALUES (9, 'JR3QQQ', '2024-06-01 09:00:00')"));
            Run(dialog);
            WhenShown<QMessageBox>([&](QMessageBox* question) {
                boxes << question->text();
                QCOMPARE(question->defaultButton(), question->button(QMessageBox::No));
                WhenShown<QMessageBox>([&](QMessageBox* told) {
                    boxes << told->text();
                    told->buttons().front()->click();
                });
                question->button(QMessageBox::No)->click();
            });
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancel")),
                              Qt::LeftButton);
        });
        ChooseDirectSql();
        QTRY_COMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0],
                 QStringLiteral("SQL 文で開始したトランザクションが終了していません。\n"
                                "変更を確定 (COMMIT) しますか？\n\n"
                                "「いいえ」を選ぶと、開始してからの変更をすべて取り消します"
                                " (ROLLBACK)。"));
        QCOMPARE(boxes[1], QStringLiteral("SQL 文で開始したトランザクションを取り消しました "
                                          "(ROLLBACK)。\n開始してからの変更はログに書き込まれて"
                                          "いません。"));
        QCOMPARE(P().Doc().RowCount(), 2L);
        QCOMPARE(P().LogCalls(), QStringList({QStringLiteral("JA2AAA"), QStringLiteral("JA1XYZ")}));

        CQsoRecord saved = MakeTestQso("JA5SAV", 3, "CW");
        QCOMPARE(P().Doc().StoreQso(saved), 0);
        QCOMPARE(P().Doc().RowCount(), 3L);
    }
};

QTEST_MAIN(DirectSqlDlgTest)
#include "DirectSqlDlgTest.moc"
