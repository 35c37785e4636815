#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/app/AboutDlg.h"

// The installed program asked from a terminal, where there may be no display: --version and
// --help answer there and open no window.
class ProgramCommandLineTest : public QObject {
    Q_OBJECT

private:
    struct Answer {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // Runs the program without any display, its home a temporary folder; fails the test when
    // it has not ended after a while.
    static Answer Ask(const QStringList& arguments, const QString& platform = {}) {
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_DATA_HOME"})
            environment.remove(QString::fromLatin1(name));
        if (!platform.isEmpty()) environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        environment.insert(QStringLiteral("HOME"), home.path());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(home.path());
        program.start(QStringLiteral(KORVANE_PROGRAM), arguments);
        Answer answer;
        if (!program.waitForFinished(20000)) {
            program.kill();
            program.waitForFinished(5000);
            qWarning("korvane %s did not end", qPrintable(arguments.join(QLatin1Char(' '))));
            return answer;
        }
        answer.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -2;
        answer.out = QString::fromUtf8(program.readAllStandardOutput());
        answer.err = QString::fromUtf8(program.readAllStandardError());
        // Nothing was made in the home folder: no program folder, no settings.
        if (!QDir(home.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            answer.exitCode = -3;
        return answer;
    }

private slots:
    void versionIsTheAboutBoxLine() {
        const Answer answer = Ask({QStringLiteral("--version")});
        QCOMPARE(answer.exitCode, 0);
        QCOMPARE(answer.out, CAboutDlg::ProgramVersionText() + QLatin1Char('\n'));
        QVERIFY2(answer.out.startsWith(QStringLiteral("Korvane Version 0.")),
                 qPrintable(answer.out));
        QCOMPARE(answer.err, QString());
    }

    void helpNamesTheOptions_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")};
        QTest::newRow("-h with a log")
            << QStringList{QStringLiteral("a.krv"), QStringLiteral("-h")};
    }
    void helpNamesTheOptions() {
        QFETCH(QStringList, arguments);
        const Answer answer = Ask(arguments);
        QCOMPARE(answer.exitCode, 0);
        QVERIFY2(answer.out.startsWith(QString::fromUtf8("使い方: korvane ")),
                 qPrintable(answer.out));
        for (const char* option : {"--here", "--folder DIR", "--version", "--help"})
            QVERIFY2(answer.out.contains(QLatin1String(option)), option);
        QCOMPARE(answer.err, QString());
    }

    void anUnknownOptionIsSaidOnTheTerminal() {
        const Answer answer = Ask({QStringLiteral("--bogus")}, QStringLiteral("offscreen"));
        QCOMPARE(answer.exitCode, 2);
        QCOMPARE(answer.out, QString());
        QVERIFY2(answer.err.contains(QString::fromUtf8("不明なオプションです: --bogus")),
                 qPrintable(answer.err));
        QVERIFY2(answer.err.contains(QStringLiteral("korvane --help")), qPrintable(answer.err));
    }
};

QTEST_GUILESS_MAIN(ProgramCommandLineTest)
#include "ProgramCommandLineTest.moc"
