#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/QtTestSupport.h"
#include "ui/common/QtUiServices.h"

Q_DECLARE_METATYPE(Qt::Key)
Q_DECLARE_METATYPE(QMessageBox::Icon)

namespace {

// The Japanese question the program asks when a log's table is missing.
const char* const kQuestion = "テーブル JA1ABC を作成しますか？";

// What a message box showed, read while it was open.
struct Shown {
    bool seen = false;
    QString title;
    QString text;
    Qt::TextFormat textFormat = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QWidget* parent = nullptr;
    bool closedByKey = false;
};

// Reads the next message box and presses key in it.
void PressInNextMessageBox(Shown& shown, Qt::Key key) {
    WhenShown<QMessageBox>([&shown, key](QMessageBox* box) {
        shown.seen = true;
        shown.title = box->windowTitle();
        shown.text = box->text();
        shown.textFormat = box->textFormat();
        shown.icon = box->icon();
        shown.buttons = box->standardButtons();
        shown.defaultButton = box->defaultButton() != nullptr
                                  ? box->standardButton(box->defaultButton())
                                  : QMessageBox::NoButton;
        shown.parent = box->parentWidget();
        QTest::keyClick(box, key);
        shown.closedByKey = !box->isVisible();
        // Never leave a box open behind a failed check; the test then fails on closedByKey.
        if (!shown.closedByKey) box->done(0);
    });
}

}  // namespace

class QtUiServicesTest : public QObject {
    Q_OBJECT

private slots:
    void messageBoxAnswersTheKey_data();
    void messageBoxAnswersTheKey();
    void messageBoxBelongsToTheParentWidget();
    void messageBoxOutlivesItsParentWidget();
    void chooseOpenFileAnswersTheChosenFile();
    void chooseOpenFileCancelledAnswersNothing();
    void chooseSaveFileAddsTheDefaultSuffix();
    void statusTextIsSignalled();
    void workPostedFromAnotherThreadRunsOnTheGuiThreadInOrder();
    void workThatWaitsKeepsTheWindowPaintingAndHoldsClosing();
    void soundIsSignalledAndKept();
    void aSoundFileIsPlayedAndANewOneCutsItOff();
    void dialogsAreShownByTheirRegisteredWindow();
    void aModelTypeIsShownByTheWindowRegisteredForIt();
    void eachKindOfAModelOfSeveralWindowsHasItsOwn();
    void fontChooserStartsFromTheModelAndAnswersTheChosenFont();
};

void QtUiServicesTest::messageBoxAnswersTheKey_data() {
    QTest::addColumn<unsigned>("type");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<QMessageBox::StandardButtons>("buttons");
    QTest::addColumn<QMessageBox::StandardButton>("defaultButton");

    const QMessageBox::StandardButtons yesNo = QMessageBox::Yes | QMessageBox::No;
    const QMessageBox::StandardButtons yesNoCancel = yesNo | QMessageBox::Cancel;
    const QMessageBox::StandardButtons okCancel = QMessageBox::Ok | QMessageBox::Cancel;

    QTest::newRow("question with No as default: Enter answers No")
        << (mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2) << Qt::Key_Return << IDNO
        << QMessageBox::Question << yesNo << QMessageBox::No;
    QTest::newRow("Yes/No with Yes as default: Enter answers Yes")
        << (mb::YESNO | mb::DEFBUTTON1) << Qt::Key_Return << IDYES << QMessageBox::NoIcon << yesNo
        << QMessageBox::Yes;
    QTest::newRow("OK alone: Enter answers OK")
        << mb::OK << Qt::Key_Return << IDOK << QMessageBox::NoIcon
        << QMessageBox::StandardButtons(QMessageBox::Ok) << QMessageBox::Ok;
    QTest::newRow("OK/Cancel with Cancel as default: Enter answers Cancel")
        << (mb::OKCANCEL | mb::DEFBUTTON2) << Qt::Key_Return << IDCANCEL << QMessageBox::NoIcon
        << okCancel << QMessageBox::Cancel;
    QTest::newRow("question with Yes as default: Escape answers No")
        << (mb::YESNO | mb::ICONQUESTION) << Qt::Key_Escape << IDNO << QMessageBox::Question
        << yesNo << QMessageBox::Yes;
    QTest::newRow("warning with three buttons and the third as default: Enter answers Cancel")
        << (mb::YESNOCANCEL | mb::ICONEXCLAMATION | mb::DEFBUTTON3) << Qt::Key_Return << IDCANCEL
        << QMessageBox::Warning << yesNoCancel << QMessageBox::Cancel;
    QTest::newRow("three buttons with the second as default: Enter answers No")
        << (mb::YESNOCANCEL | mb::DEFBUTTON2) << Qt::Key_Return << IDNO << QMessageBox::NoIcon
        << yesNoCancel << QMessageBox::No;
    QTest::newRow("three buttons: Escape answers Cancel")
        << mb::YESNOCANCEL << Qt::Key_Escape << IDCANCEL << QMessageBox::NoIcon << yesNoCancel
        << QMessageBox::Yes;
    QTest::newRow("OK/Cancel with information: Escape answers Cancel")
        << (mb::OKCANCEL | mb::ICONINFORMATION) << Qt::Key_Escape << IDCANCEL
        << QMessageBox::Information << okCancel << QMessageBox::Ok;
    QTest::newRow("error with OK alone: Escape answers OK")
        << (mb::OK | mb::ICONSTOP) << Qt::Key_Escape << IDOK << QMessageBox::Critical
        << QMessageBox::StandardButtons(QMessageBox::Ok) << QMessageBox::Ok;
    QTest::newRow("third default on two buttons falls back to the first")
        << (mb::YESNO | mb::DEFBUTTON3) << Qt::Key_Return << IDYES << QMessageBox::NoIcon << yesNo
        << QMessageBox::Yes;
}

void QtUiServicesTest::messageBoxAnswersTheKey() {
    QFETCH(unsigned, type);
    QFETCH(Qt::Key, key);
    QFETCH(int, answer);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(QMessageBox::StandardButtons, buttons);
    QFETCH(QMessageBox::StandardButton, defaultButton);

    CQtUiServices ui;
    Shown shown;
    PressInNextMessageBox(shown, key);
    const int answered = ui.MessageBox(kQuestion, type);

    QVERIFY(shown.seen);
    QVERIFY(shown.closedByKey);
    QCOMPARE(answered, answer);
    QCOMPARE(shown.title, QStringLiteral("Korvane"));
    QCOMPARE(shown.text, QString::fromUtf8(kQuestion));
    QCOMPARE(shown.textFormat, Qt::PlainText);
    QCOMPARE(shown.icon, icon);
    QCOMPARE(shown.buttons, buttons);
    QCOMPARE(shown.defaultButton, defaultButton);
}

void QtUiServicesTest::messageBoxBelongsToTheParentWidget() {
    QWidget window;
    window.show();
    CQtUiServices ui;
    ui.SetParentWidget(&window);

    Shown shown;
    PressInNextMessageBox(shown, Qt::Key_Return);
    QCOMPARE(ui.MessageBox("<b>7K1ABC</b> & JA1ABC/1", mb::OK), IDOK);

    QVERIFY(shown.seen);
    QCOMPARE(shown.parent, &window);
    // Shown as typed, not as markup.
    QCOMPARE(shown.text, QStringLiteral("<b>7K1ABC</b> & JA1ABC/1"));
}

void QtUiServicesTest::messageBoxOutlivesItsParentWidget() {
    CQtUiServices ui;
    auto window = std::make_unique<QWidget>();
    ui.SetParentWidget(window.get());
    window.reset();

    Shown shown;
    PressInNextMessageBox(shown, Qt::Key_Return);
    QCOMPARE(ui.MessageBox(kQuestion, mb::YESNO | mb::DEFBUTTON2), IDNO);
    QVERIFY(shown.seen);
    QCOMPARE(shown.parent, static_cast<QWidget*>(nullptr));
}

void QtUiServicesTest::chooseOpenFileAnswersTheChosenFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString logPath = dir.filePath(QStringLiteral("ログ.krv"));
    {
        QFile file(logPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("[Main]\r\n"), qint64(8));
    }

    QString title;
    QStringList filters;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    CFileChooserScript script([&](CFileChooser& chooser) -> std::optional<QString> {
        title = chooser.windowTitle();
        filters = chooser.nameFilters();
        fileMode = chooser.fileMode();
        return QStringLiteral("ログ.krv");
    });
    CQtUiServices ui;
    const std::optional<std::string> chosen =
        ui.ChooseOpenFile({"ログを開く",
                           logPath.toStdString(),
                           "",
                           {"ログファイル (*.krv)", "すべてのファイル (*.*)"}});

    QCOMPARE(title, QStringLiteral("ログを開く"));
    QCOMPARE(filters, QStringList({QStringLiteral("ログファイル (*.krv)"),
                                   QStringLiteral("すべてのファイル (*.*)")}));
    QCOMPARE(fileMode, QFileDialog::ExistingFile);
    QVERIFY(chosen.has_value());
    QCOMPARE(QString::fromStdString(*chosen), logPath);
}

void QtUiServicesTest::chooseOpenFileCancelledAnswersNothing() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CFileChooserScript script([](CFileChooser&) { return std::optional<QString>(); });
    CQtUiServices ui;
    const std::optional<std::string> chosen =
        ui.ChooseOpenFile({"ログを開く", dir.path().toStdString(), "", {"ログファイル (*.krv)"}});
    QCOMPARE(script.Asked(), 1);
    QVERIFY(!chosen.has_value());
}

void QtUiServicesTest::chooseSaveFileAddsTheDefaultSuffix() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    QString title;
    QStringList filters;
    QString suffix;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    CFileChooserScript script([&](CFileChooser& chooser) -> std::optional<QString> {
        title = chooser.windowTitle();
        filters = chooser.nameFilters();
        suffix = chooser.defaultSuffix();
        mode = chooser.acceptMode();
        return QStringLiteral("新しいログ");
    });
    CQtUiServices ui;
    const std::optional<std::string> chosen = ui.ChooseSaveFile(
        {"名前を付けて保存", dir.path().toStdString(), "krv", {"ログファイル (*.krv)"}});

    QCOMPARE(title, QStringLiteral("名前を付けて保存"));
    QCOMPARE(filters, QStringList({QStringLiteral("ログファイル (*.krv)")}));
    QCOMPARE(suffix, QStringLiteral("krv"));
    QCOMPARE(mode, QFileDialog::AcceptSave);
    QVERIFY(chosen.has_value());
    QCOMPARE(QString::fromStdString(*chosen), dir.filePath(QStringLiteral("新しいログ.krv")));
}

void QtUiServicesTest::statusTextIsSignalled() {
    CQtUiServices ui;
    QSignalSpy spy(&ui, &CQtUiServices::statusTextChanged);
    ui.SetStatusText("JA1ABC: 1ST ｺｰﾄﾞ 1001");
    ui.SetStatusText("");
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toString(), QString::fromUtf8("JA1ABC: 1ST ｺｰﾄﾞ 1001"));
    QCOMPARE(spy.at(1).at(0).toString(), QString());
}

void QtUiServicesTest::workThatWaitsKeepsTheWindowPaintingAndHoldsClosing() {
    CQtUiServices ui;
    QSignalSpy status(&ui, &CQtUiServices::statusTextChanged);
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    int ticks = 0;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&ticks] { ++ticks; });
    clock.start(5);
    bool ranElsewhere = false;
    // While it waits, something closes the window.
    QTimer::singleShot(50, [&window] { window.close(); });
    ui.RunWhileWaiting("データベースに接続しています…", [&] {
        ranElsewhere = QThread::currentThread() != qApp->thread();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    QVERIFY(ranElsewhere);
    QVERIFY(ticks > 5);  // the event loop went on: timers, and so painting
    QVERIFY(window.isVisible());
    QCOMPARE(status.first().first().toString(), QString::fromUtf8("データベースに接続しています…"));
    QCOMPARE(status.last().first().toString(), QString());
    // Afterwards the window closes as before.
    QVERIFY(window.close());

    // What the work throws comes back to the caller.
    bool thrown = false;
    try {
        ui.RunWhileWaiting("…", [] { throw std::runtime_error("サーバーが応答しません"); });
    } catch (const std::runtime_error& e) {
        thrown = std::string(e.what()) == "サーバーが応答しません";
    }
    QVERIFY(thrown);
}

void QtUiServicesTest::workPostedFromAnotherThreadRunsOnTheGuiThreadInOrder() {
    CQtUiServices ui;
    std::vector<int> ran;
    bool offThread = false;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i)
            ui.PostToGui([&, i] {
                if (QThread::currentThread() != qApp->thread()) offThread = true;
                ran.push_back(i);
            });
    });
    poster.join();
    // Nothing runs before the event loop takes it.
    QVERIFY(ran.empty());
    QTRY_COMPARE_WITH_TIMEOUT(ran.size(), std::size_t{100}, 5000);
    QVERIFY(!offThread);
    for (int i = 0; i < 100; ++i) QCOMPARE(ran[static_cast<std::size_t>(i)], i);
}

void QtUiServicesTest::soundIsSignalledAndKept() {
    CQtUiServices ui;
    QSignalSpy spy(&ui, &CQtUiServices::soundRequested);
    QCOMPARE(ui.LastSoundPath(), QString());
    ui.PlaySound("sounds/発見.wav");
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString::fromUtf8("sounds/発見.wav"));
    QCOMPARE(ui.LastSoundPath(), QString::fromUtf8("sounds/発見.wav"));
}

// A short mono 16-bit WAV file of silence.
bool WriteWav(const QString& path, int samples) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 dataBytes = static_cast<quint32>(samples) * 2;
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (int i = 0; i < samples; ++i) out << qint16(0);
    return out.status() == QDataStream::Ok;
}

void QtUiServicesTest::aSoundFileIsPlayedAndANewOneCutsItOff() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString first = dir.filePath(QString::fromUtf8("発見.wav"));
    const QString second = dir.filePath(QStringLiteral("again.wav"));
    QVERIFY(WriteWav(first, 80000));
    QVERIFY(WriteWav(second, 800));
    CQtUiServices ui;
    QCOMPARE(ui.SoundPlayer(), nullptr);

    ui.PlaySound(first.toStdString());
    QSoundEffect* player = ui.SoundPlayer();
    QVERIFY(player);
    QCOMPARE(player->source(), QUrl::fromLocalFile(first));
    // The file is read and decoded even on a machine without an audio device.
    QTRY_COMPARE(player->status(), QSoundEffect::Ready);

    // One player: the second sound replaces the first instead of waiting for it.
    ui.PlaySound(second.toStdString());
    QCOMPARE(ui.SoundPlayer(), player);
    QCOMPARE(player->source(), QUrl::fromLocalFile(second));

    // A missing file plays nothing and asks nothing.
    ui.PlaySound(dir.filePath(QStringLiteral("missing.wav")).toStdString());
    QCOMPARE(player->source(), QUrl());
    QVERIFY(!player->isPlaying());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void QtUiServicesTest::dialogsAreShownByTheirRegisteredWindow() {
    class CModel final : public CDialogModel {
    public:
        const char* Name() const override { return "Welcome"; }
        std::string value;
    } model;
    CQtUiServices ui;

    // Nothing registered under the name: the operator is told, and the dialog counts as cancelled.
    Shown shown;
    PressInNextMessageBox(shown, Qt::Key_Return);
    QCOMPARE(ui.ShowDialog(model), IDCANCEL);
    QVERIFY(shown.seen);
    QVERIFY(shown.text.contains(QStringLiteral("Welcome")));

    ui.RegisterDialog(QStringLiteral("Welcome"), [](CDialogModel& m, QWidget*) {
        static_cast<CModel&>(m).value = "JA1ABC";
        return IDOK;
    });
    QCOMPARE(ui.ShowDialog(model), IDOK);
    QCOMPARE(QString::fromStdString(model.value), QStringLiteral("JA1ABC"));
}

namespace {

class CNamedModel final : public CDialogModel {
public:
    static constexpr const char kName[] = "Named";
    const char* Name() const override { return kName; }
    std::string value;
};

class CKindsModel final : public CDialogModel {
public:
    enum Kind { first, second };
    static constexpr const char* NameOf(Kind kind) { return kind == first ? "First" : "Second"; }
    explicit CKindsModel(Kind k) : kind(k) {}
    const char* Name() const override { return NameOf(kind); }
    Kind kind;
};

}  // namespace

void QtUiServicesTest::aModelTypeIsShownByTheWindowRegisteredForIt() {
    CQtUiServices ui;
    int calls = 0;
    ui.RegisterDialog<CNamedModel>([&calls](CNamedModel& model, QWidget*) {
        ++calls;
        model.value = "JA1ABC";
        return IDOK;
    });
    CNamedModel model;
    QCOMPARE(ui.ShowDialog(model), IDOK);
    QCOMPARE(QString::fromStdString(model.value), QStringLiteral("JA1ABC"));

    // Another model that gives the same name never reaches the window.
    class CStranger final : public CDialogModel {
    public:
        const char* Name() const override { return CNamedModel::kName; }
    } stranger;
    QCOMPARE(ui.ShowDialog(stranger), IDCANCEL);
    QCOMPARE(calls, 1);
}

void QtUiServicesTest::eachKindOfAModelOfSeveralWindowsHasItsOwn() {
    CQtUiServices ui;
    QStringList shown;
    ui.RegisterDialog<CKindsModel>(CKindsModel::first, [&shown](CKindsModel& model, QWidget*) {
        shown << QStringLiteral("first %1").arg(model.kind);
        return IDOK;
    });
    ui.RegisterDialog<CKindsModel>(CKindsModel::second, [&shown](CKindsModel& model, QWidget*) {
        shown << QStringLiteral("second %1").arg(model.kind);
        return IDCANCEL;
    });
    CKindsModel second(CKindsModel::second);
    CKindsModel first(CKindsModel::first);
    QCOMPARE(ui.ShowDialog(second), IDCANCEL);
    QCOMPARE(ui.ShowDialog(first), IDOK);
    QCOMPARE(shown, (QStringList{QStringLiteral("second 1"), QStringLiteral("first 0")}));
}

void QtUiServicesTest::fontChooserStartsFromTheModelAndAnswersTheChosenFont() {
    CQtUiServices ui;
    CFontChoiceModel choice;
    choice.face = "IPAGothic";
    choice.size = 90;

    QFont preset;
    WhenShown<QFontDialog>([&preset](QFontDialog* dialog) {
        preset = dialog->currentFont();
        QFont bigger(QStringLiteral("IPAGothic"));
        bigger.setPointSize(12);
        dialog->setCurrentFont(bigger);
        dialog->accept();
    });
    QCOMPARE(ui.ShowDialog(choice), IDOK);
    QCOMPARE(preset.family(), QStringLiteral("IPAGothic"));
    QCOMPARE(preset.pointSizeF(), 9.0);
    QCOMPARE(choice.face, std::string("IPAGothic"));
    QCOMPARE(choice.size, 120);

    WhenShown<QFontDialog>([](QFontDialog* dialog) { dialog->reject(); });
    QCOMPARE(ui.ShowDialog(choice), IDCANCEL);
    QCOMPARE(choice.size, 120);

    // A Windows face drawn here with a local one: the chooser starts on the local face, and a
    // new size alone keeps the stored name.
    QFont::insertSubstitution(QString::fromUtf8("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
    choice.face = "ＭＳ ゴシック";
    choice.size = 90;
    WhenShown<QFontDialog>([&preset](QFontDialog* dialog) {
        preset = dialog->currentFont();
        QFont bigger = dialog->currentFont();
        bigger.setPointSize(14);
        dialog->setCurrentFont(bigger);
        dialog->accept();
    });
    QCOMPARE(ui.ShowDialog(choice), IDOK);
    QCOMPARE(preset.family(), QStringLiteral("IPAGothic"));
    QCOMPARE(choice.face, std::string("ＭＳ ゴシック"));
    QCOMPARE(choice.size, 140);
}

QTEST_MAIN(QtUiServicesTest)
#include "QtUiServicesTest.moc"
