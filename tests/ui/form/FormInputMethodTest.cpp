#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QtTest>
#include <memory>

#include "codes/CodeSearch.h"
#include "document/KorvaneDoc.h"
#include "support/EnvironmentVariable.h"
#include "support/NewLog.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WorkingDir.h"
#ifdef KORVANE_TEST_XTEST
#include "support/XTestKeys.h"
#endif
#include "toolkit/docview/CommandIds.h"
#include "ui/codes/CodeSearchDlg.h"
#include "ui/form/FormInputMethod.h"
#include "ui/form/KorvaneView.h"

// These tests run through tests/support/private-desktop.sh, on a session bus and a display of
// their own, with fcitx5 or ibus running there for the tests named after them; those against
// stand-ins on the xcb platform, offscreenWindowsSwitchNothing on the offscreen one.

// A test that types kana through fcitx5: it fails where fcitx5 is not running (the test runs
// through private-desktop.sh) and is skipped where no Japanese engine is installed.
#define REQUIRE_FCITX5_WITH_ANTHY()                                                           \
    do {                                                                                      \
        QVERIFY2(!qEnvironmentVariableIsEmpty("KORVANE_TEST_FCITX5_IM"),                      \
                 "fcitx5 is not running: run this test through private-desktop.sh --fcitx5"); \
        if (qEnvironmentVariable("KORVANE_TEST_FCITX5_IM") == QLatin1String("keyboard-jp"))   \
            QSKIP("no Japanese engine for fcitx5 is installed (Debian: fcitx5-anthy)");       \
    } while (false)

namespace {

constexpr int kFocusCall = 32778;  // Alt+C
constexpr int kFocusQth = 32785;   // Alt+Q
constexpr int kFocusGl = 32786;    // Alt+G
constexpr int kFocusName = 32784;  // Alt+N
constexpr int kFocusRem1 = 32787;  // Alt+R

// An object served from a thread of its own on a connection of its own, as another program
// would: the form's calls wait for their answers, so the answers cannot come from the thread
// that waits.
class CServedObject {
public:
    CServedObject(QObject* object, const char* connection, const char* service, const char* path)
        : m_object(object),
          m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                              QString::fromLatin1(connection))),
          m_service(QString::fromLatin1(service)),
          m_connection(QString::fromLatin1(connection)) {
        m_thread.start();
        m_object->moveToThread(&m_thread);
        registered = m_bus.registerObject(
                         QString::fromLatin1(path), m_object.get(),
                         QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) &&
                     m_bus.registerService(m_service);
    }
    ~CServedObject() {
        m_bus.unregisterService(m_service);
        m_bus.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(m_connection);
        m_thread.quit();
        m_thread.wait(5000);
    }
    bool registered = false;

private:
    QThread m_thread;
    std::unique_ptr<QObject> m_object;
    QDBusConnection m_bus;
    QString m_service;
    QString m_connection;
};

// fcitx5's controller as far as the form uses it, counting what it was asked.
class CFakeFcitx5Controller final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.fcitx.Fcitx.Controller1")

public:
    QStringList Switches() const {
        QMutexLocker lock(&m_mutex);
        return m_switches;
    }
    int Asked() const {
        QMutexLocker lock(&m_mutex);
        return m_asked;
    }
    // The operator's own Ctrl+Space.
    void SetByHand(int state) {
        QMutexLocker lock(&m_mutex);
        m_state = state;
    }
    void SetDelay(unsigned long ms) {
        QMutexLocker lock(&m_mutex);
        m_delayMs = ms;
    }

public slots:
    void Activate() { Switch(QStringLiteral("Activate"), 2); }
    void Deactivate() { Switch(QStringLiteral("Deactivate"), 1); }
    int State() {
        unsigned long delay = 0;
        {
            QMutexLocker lock(&m_mutex);
            ++m_asked;
            delay = m_delayMs;
        }
        if (delay) QThread::msleep(delay);
        QMutexLocker lock(&m_mutex);
        return m_state;
    }

private:
    void Switch(const QString& name, int state) {
        QMutexLocker lock(&m_mutex);
        ++m_asked;
        m_switches << name;
        m_state = state;
    }

    mutable QMutex m_mutex;
    QStringList m_switches;
    int m_asked = 0;
    int m_state = 1;
    unsigned long m_delayMs = 0;
};

// An IBusEngineDesc as the daemon sends it, cut after the symbol.
struct CFakeEngineDesc {
    QString name;
    QString language;
    uint rank = 0;
};

QDBusArgument& operator<<(QDBusArgument& argument, const CFakeEngineDesc& engine) {
    argument.beginStructure();
    argument << QStringLiteral("IBusEngineDesc") << QVariantMap() << engine.name << engine.name
             << QString() << engine.language << QStringLiteral("GPL") << QString() << QString()
             << QStringLiteral("jp") << engine.rank << QString() << QString();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, CFakeEngineDesc& engine) {
    QString type, longName, description, licence, author, icon, layout, hotkeys, symbol;
    QVariantMap attachments;
    argument.beginStructure();
    argument >> type >> attachments >> engine.name >> longName >> description >> engine.language >>
        licence >> author >> icon >> layout >> engine.rank >> hotkeys >> symbol;
    argument.endStructure();
    return argument;
}

}  // namespace

Q_DECLARE_METATYPE(CFakeEngineDesc)

namespace {

// ibus-daemon as far as the form uses it: the global engine and the engines installed.
class CFakeIbus final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.IBus")
    Q_PROPERTY(QDBusVariant GlobalEngine READ GlobalEngine)
    Q_PROPERTY(QVariantList Engines READ Engines)

public:
    CFakeIbus(QList<CFakeEngineDesc> engines, QString global)
        : m_engines(std::move(engines)), m_global(std::move(global)) {}

    QDBusVariant GlobalEngine() const {
        QMutexLocker lock(&m_mutex);
        for (const CFakeEngineDesc& engine : m_engines)
            if (engine.name == m_global) return QDBusVariant(QVariant::fromValue(engine));
        return QDBusVariant(QVariant::fromValue(CFakeEngineDesc{m_global, QString(), 0}));
    }
    QVariantList Engines() const {
        QMutexLocker lock(&m_mutex);
        QVariantList engines;
        for (const CFakeEngineDesc& engine : m_engines) engines << QVariant::fromValue(engine);
        return engines;
    }
    QStringList Switches() const {
        QMutexLocker lock(&m_mutex);
        return m_switches;
    }
    // The operator picks an engine from the panel.
    void SetByHand(const QString& engine) {
        QMutexLocker lock(&m_mutex);
        m_global = engine;
    }

public slots:
    void SetGlobalEngine(const QString& engine) {
        QMutexLocker lock(&m_mutex);
        m_switches << engine;
        m_global = engine;
    }

private:
    mutable QMutex m_mutex;
    QList<CFakeEngineDesc> m_engines;
    QString m_global;
    QStringList m_switches;
};

const QList<CFakeEngineDesc> kFakeEngines = {
    {"xkb:us::eng", "en", 50}, {"xkb:jp::jpn", "ja", 50}, {"mozc-jp", "ja", 80},
    {"anthy", "ja", 99},       {"pinyin", "zh", 99},
};

// A new log in a fresh folder, its form shown with the input method over the bus.
class CBusFormLog {
public:
    CBusFormLog() : form(doc) {
        if (!m_cwd.Entered()) return;
        doc.AddView(&form);
        if (!MakeNewLog(doc, ui, m_dir.Path())) return;
        form.show();
        form.activateWindow();
        ready = QTest::qWaitForWindowActive(&form);
    }
    ~CBusFormLog() {
        doc.DeleteContents();
        doc.RemoveView(&form);
        m_cwd.Restore();
    }
    QLineEdit* Field(const char* name) {
        return form.findChild<QLineEdit*>(QString::fromUtf8(name));
    }
    QString Focused() { return form.focusWidget() ? form.focusWidget()->objectName() : QString(); }

    CScriptedUi ui;
    CKorvaneDoc doc;
    CKorvaneView form;
    bool ready = false;

private:
    CTempDir m_dir;
    CWorkingDir m_cwd{m_dir.Path()};
};

// The texts an input method commits into a widget, seen before the widget and its other filters.
class CCommitWatch final : public QObject {
public:
    explicit CCommitWatch(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::InputMethod) {
            const QString commit = static_cast<QInputMethodEvent*>(event)->commitString();
            if (!commit.isEmpty()) texts << commit;
        }
        return false;
    }
    QStringList texts;
};

// What fcitx5 itself says: 0 no input context, 1 inactive, 2 active; -1 when it did not answer.
int Fcitx5State() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.fcitx.Fcitx5"), QStringLiteral("/controller"),
        QStringLiteral("org.fcitx.Fcitx.Controller1"), QStringLiteral("State"));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return -1;
    return reply.arguments().front().toInt();
}

QString Fcitx5Call(const char* method) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.fcitx.Fcitx5"), QStringLiteral("/controller"),
        QStringLiteral("org.fcitx.Fcitx.Controller1"), QString::fromLatin1(method));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return QStringLiteral("error ") + reply.errorName();
    return reply.arguments().isEmpty() ? QString() : reply.arguments().front().toString();
}

// fcitx5's Qt frontend makes the window's input context when the window gets the focus; then
// entering QTH opens it.
[[nodiscard]] bool EnterQthUnderFcitx5(CBusFormLog& log) {
    if (!QTest::qWaitFor([] { return Fcitx5State() > 0; }, 10000)) return false;
    log.form.OnCommand(kFocusQth);
    return QTest::qWaitFor([] { return Fcitx5State() == 2; }, 5000);
}

// What ibus-daemon itself says the global engine is; empty for none, "error ..." when it did not
// answer.
QString IbusGlobalEngine(const QDBusConnection& ibus) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.IBus"), QStringLiteral("/org/freedesktop/IBus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call.setArguments({QStringLiteral("org.freedesktop.IBus"), QStringLiteral("GlobalEngine")});
    const QDBusMessage reply = ibus.call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Failed")
                   ? QString()
                   : QStringLiteral("error ") + reply.errorName();
    QVariant value = reply.arguments().front();
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    CFakeEngineDesc engine;
    qvariant_cast<QDBusArgument>(value) >> engine;
    return engine.name;
}

bool IbusSetGlobalEngine(const QDBusConnection& ibus, const QString& engine) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.IBus"), QStringLiteral("/org/freedesktop/IBus"),
        QStringLiteral("org.freedesktop.IBus"), QStringLiteral("SetGlobalEngine"));
    call.setArguments({engine});
    return ibus.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

}  // namespace

class FormInputMethodTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fcitx5IsSwitchedFieldByField();
    void aHungFcitx5IsLeftAloneForAWhile();
    void ibusSwitchesBetweenItsEngines();
    void fcitx5ComesBeforeIbus();
    void withNeitherTheFieldsStillWork();
    void offscreenWindowsSwitchNothing();
    void fcitx5FollowsTheFields();
    void fcitx5TypesKanaOnlyWhereItIsOpen();
    void fcitx5TypesNothingIntoALockedRow();
    void fcitx5KeepsAnotherWindowsState();
    void ibusFollowsTheFields();
    void theCodeSearchOpensFcitx5ForTheReading();
};

void FormInputMethodTest::initTestCase() {
    QVERIFY2(QDBusConnection::sessionBus().isConnected(),
             "no session bus: run this test through tests/support/private-desktop.sh");
    qDBusRegisterMetaType<CFakeEngineDesc>();
    // Nothing of the machine's own ibus.
    qunsetenv("IBUS_ADDRESS");
}

void FormInputMethodTest::fcitx5IsSwitchedFieldByField() {
    auto* fcitx5 = new CFakeFcitx5Controller;
    CServedObject served(fcitx5, "fake-fcitx5", "org.fcitx.Fcitx5", "/controller");
    QVERIFY(served.registered);
    CBusFormLog log;
    QVERIFY(log.ready);
    QCOMPARE(CBusFormInputMethod().Framework(), QStringLiteral("fcitx5"));
    log.form.OnCommand(kFocusCall);  // inactive already: left alone
    log.form.OnCommand(kFocusQth);
    QTest::keyClick(log.Field("QTH"), Qt::Key_Return);  // on to G.L.
    QCOMPARE(log.Focused(), QStringLiteral("GL"));
    log.form.OnCommand(kFocusName);
    fcitx5->SetByHand(1);                                // the operator closes it in Name
    QTest::keyClick(log.Field("Name"), Qt::Key_Return);  // Rem1
    QCOMPARE(log.Focused(), QStringLiteral("Rem1"));
    QTest::keyClick(log.Field("Rem1"), Qt::Key_Return);  // Rem2, open already
    log.form.OnCommand(kFocusCall);
    fcitx5->SetByHand(2);                               // and opens it in Call
    QTest::keyClick(log.Field("Call"), Qt::Key_Right);  // empty: on to the suffix
    QCOMPARE(log.Focused(), QStringLiteral("Ptbl"));
    QCOMPARE(fcitx5->Switches(), QStringList({"Activate", "Deactivate", "Activate", "Activate",
                                              "Deactivate", "Deactivate"}));

    // With the option off the form asks nothing at all.
    log.doc.SetImeControl(0);
    const int asked = fcitx5->Asked();
    log.form.OnCommand(kFocusQth);
    log.form.OnCommand(kFocusGl);
    log.form.OnCommand(kFocusRem1);
    QCOMPARE(fcitx5->Asked(), asked);
}

void FormInputMethodTest::aHungFcitx5IsLeftAloneForAWhile() {
    auto* fcitx5 = new CFakeFcitx5Controller;
    CServedObject served(fcitx5, "fake-fcitx5", "org.fcitx.Fcitx5", "/controller");
    QVERIFY(served.registered);
    CBusFormLog log;
    QVERIFY(log.ready);
    log.form.OnCommand(kFocusCall);
    const int asked = fcitx5->Asked();
    fcitx5->SetDelay(1500);  // longer than the form waits
    log.form.OnCommand(kFocusQth);
    QCOMPARE(log.Focused(), QStringLiteral("QTH"));
    QCOMPARE(fcitx5->Asked(), asked + 1);
    // The next fields neither wait for it nor ask it, and take their typing.
    fcitx5->SetDelay(0);
    log.form.OnCommand(kFocusCall);
    log.form.OnCommand(kFocusName);
    QTest::keyClicks(log.Field("Name"), "Taro");
    QCOMPARE(log.Field("Name")->text(), QStringLiteral("Taro"));
    QCOMPARE(fcitx5->Asked(), asked + 1);
    QCOMPARE(fcitx5->Switches(), QStringList());
}

void FormInputMethodTest::ibusSwitchesBetweenItsEngines() {
    const CEnvironmentVariable ibusAddress("IBUS_ADDRESS",
                                           qgetenv("DBUS_SESSION_BUS_ADDRESS").toStdString());
    // No global engine yet, as when ibus-daemon has just started.
    auto* ibus = new CFakeIbus(kFakeEngines, QString());
    CServedObject served(ibus, "fake-ibus", "org.freedesktop.IBus", "/org/freedesktop/IBus");
    QVERIFY(served.registered);
    {
        CBusFormLog log;
        QVERIFY(log.ready);
        QCOMPARE(CBusFormInputMethod().Framework(), QStringLiteral("ibus"));
        log.form.OnCommand(kFocusCall);
        log.form.OnCommand(kFocusQth);  // the Japanese converting engine ranked highest
        log.form.OnCommand(kFocusGl);
        log.form.OnCommand(kFocusName);
        // The operator's own choice, once the daemon has taken the form's switches.
        QTRY_COMPARE_WITH_TIMEOUT(ibus->Switches().size(), 3, 5000);
        ibus->SetByHand(QStringLiteral("mozc-jp"));
        log.form.OnCommand(kFocusRem1);  // open already
        log.form.OnCommand(kFocusCall);
        log.form.OnCommand(kFocusQth);  // the engine the operator chose comes back
        // The switches go without waiting for the daemon.
        QTRY_COMPARE_WITH_TIMEOUT(
            ibus->Switches(),
            QStringList({"anthy", "xkb:jp::jpn", "anthy", "xkb:jp::jpn", "mozc-jp"}), 5000);
    }
}

void FormInputMethodTest::fcitx5ComesBeforeIbus() {
    // fcitx5 serves ibus's programs too; the form asks fcitx5 itself.
    const CEnvironmentVariable ibusAddress("IBUS_ADDRESS",
                                           qgetenv("DBUS_SESSION_BUS_ADDRESS").toStdString());
    auto* ibus = new CFakeIbus(kFakeEngines, "xkb:jp::jpn");
    CServedObject servedIbus(ibus, "fake-ibus", "org.freedesktop.IBus", "/org/freedesktop/IBus");
    auto* fcitx5 = new CFakeFcitx5Controller;
    CServedObject servedFcitx5(fcitx5, "fake-fcitx5", "org.fcitx.Fcitx5", "/controller");
    QVERIFY(servedIbus.registered && servedFcitx5.registered);
    {
        CBusFormLog log;
        QVERIFY(log.ready);
        log.form.OnCommand(kFocusQth);
        QCOMPARE(fcitx5->Switches(), QStringList({"Activate"}));
        QTest::qWait(100);  // a switch of ibus would go without waiting for its answer
        QCOMPARE(ibus->Switches(), QStringList());
    }
}

void FormInputMethodTest::withNeitherTheFieldsStillWork() {
    QVERIFY(!QDBusConnection::sessionBus()
                 .interface()
                 ->isServiceRegistered(QStringLiteral("org.fcitx.Fcitx5"))
                 .value());
    CBusFormLog log;
    QVERIFY(log.ready);
    QCOMPARE(CBusFormInputMethod().Framework(), QString());
    log.form.OnCommand(kFocusQth);
    QTest::keyClicks(log.Field("QTH"), "Tokyo");
    QTest::keyClick(log.Field("QTH"), Qt::Key_Return);
    QCOMPARE(log.Focused(), QStringLiteral("GL"));
    QCOMPARE(log.Field("QTH")->text(), QStringLiteral("Tokyo"));
}

void FormInputMethodTest::offscreenWindowsSwitchNothing() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    auto* fcitx5 = new CFakeFcitx5Controller;
    CServedObject served(fcitx5, "fake-fcitx5", "org.fcitx.Fcitx5", "/controller");
    QVERIFY(served.registered);
    CBusFormLog log;
    QVERIFY(log.ready);
    QCOMPARE(CBusFormInputMethod().Framework(), QString());
    log.form.OnCommand(kFocusQth);
    log.form.OnCommand(kFocusCall);
    QCOMPARE(fcitx5->Asked(), 0);
}

void FormInputMethodTest::fcitx5FollowsTheFields() {
    const QString japanese = qEnvironmentVariable("KORVANE_TEST_FCITX5_IM");
    QVERIFY2(!japanese.isEmpty(),
             "fcitx5 is not running: run this test through private-desktop.sh --fcitx5");
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    CBusFormLog log;
    QVERIFY(log.ready);
    QVERIFY(EnterQthUnderFcitx5(log));
    QCOMPARE(Fcitx5Call("CurrentInputMethod"), japanese);
    log.form.OnCommand(kFocusCall);
    QTRY_COMPARE_WITH_TIMEOUT(Fcitx5State(), 1, 5000);
    QCOMPARE(Fcitx5Call("CurrentInputMethod"), QStringLiteral("keyboard-jp"));
    log.form.OnCommand(kFocusName);
    QTRY_COMPARE_WITH_TIMEOUT(Fcitx5State(), 2, 5000);
    // The operator closes it by hand in Name; Enter goes on to Rem1, which opens it again.
    QCOMPARE(Fcitx5Call("Deactivate"), QString());
    QTRY_COMPARE_WITH_TIMEOUT(Fcitx5State(), 1, 5000);
    QTest::keyClick(log.Field("Name"), Qt::Key_Return);
    QCOMPARE(log.Focused(), QStringLiteral("Rem1"));
    QTRY_COMPARE_WITH_TIMEOUT(Fcitx5State(), 2, 5000);
    QTest::keyClick(log.Field("Rem1"), Qt::Key_Return);  // Rem2
    QTest::keyClick(log.Field("Rem2"), Qt::Key_Return);  // QSL
    QTRY_COMPARE_WITH_TIMEOUT(Fcitx5State(), 1, 5000);
    // With the option off, entering QTH leaves fcitx5 inactive.
    log.doc.SetImeControl(0);
    log.form.OnCommand(kFocusQth);
    QCOMPARE(log.Focused(), QStringLiteral("QTH"));
    QTest::qWait(300);
    QCOMPARE(Fcitx5State(), 1);
}

void FormInputMethodTest::fcitx5TypesKanaOnlyWhereItIsOpen() {
#ifndef KORVANE_TEST_XTEST
    QSKIP("built without XTEST (Debian: libxtst-dev): no keys can go through fcitx5");
#else
    REQUIRE_FCITX5_WITH_ANTHY();
    CBusFormLog log;
    QVERIFY(log.ready);
    QVERIFY(EnterQthUnderFcitx5(log));
    QVERIFY(PressXKeys("ka{Return}"));  // composed, then committed
    QTRY_COMPARE_WITH_TIMEOUT(log.Field("QTH")->text(), QStringLiteral("か"), 5000);
    log.form.OnCommand(kFocusCall);
    QTRY_COMPARE_WITH_TIMEOUT(Fcitx5State(), 1, 5000);
    QVERIFY(PressXKeys("jaka"));  // room for one more kana within the six bytes
    QTRY_COMPARE_WITH_TIMEOUT(log.Field("Call")->text(), QStringLiteral("JAKA"), 5000);
    // Opened by hand in Call, it composes a kana that Call refuses, and the message pane says
    // why while it stands composed; the second Enter reaches the form, which fills Date and
    // keeps the call sign.
    QCOMPARE(Fcitx5Call("Activate"), QString());
    QTRY_COMPARE_WITH_TIMEOUT(Fcitx5State(), 2, 5000);
    QVERIFY(log.Field("Date")->text().isEmpty());
    log.ui.statusTexts.clear();
    QVERIFY(PressXKeys("ka"));
    const std::string why =
        "Call には半角の英数字と記号だけが入ります。日本語入力をオフにして入力してください。";
    QTRY_VERIFY_WITH_TIMEOUT(!log.ui.statusTexts.empty() && log.ui.statusTexts.back() == why, 5000);
    QVERIFY(PressXKeys("{Return}{Return}"));
    QTRY_VERIFY_WITH_TIMEOUT(!log.Field("Date")->text().isEmpty(), 5000);
    QCOMPARE(log.Field("Call")->text(), QStringLiteral("JAKA"));
#endif
}

void FormInputMethodTest::fcitx5TypesNothingIntoALockedRow() {
#ifndef KORVANE_TEST_XTEST
    QSKIP("built without XTEST (Debian: libxtst-dev): no keys can go through fcitx5");
#else
    REQUIRE_FCITX5_WITH_ANTHY();
    CBusFormLog log;
    QVERIFY(log.ready);
    QVERIFY(EnterQthUnderFcitx5(log));
    CQsoRecord row;
    row.CALL = "JA3AAA";
    row.DATE = COrvDateTime(2024, 5, 1, 12, 0, 0);
    QCOMPARE(log.doc.StoreQso(row), 0);
    log.doc.MoveTo(1);
    QVERIFY(log.form.IsLocked());
    // The operator clicks into the locked Name, turns the input method on and types a name.
    QLineEdit* name = log.Field("Name");
    QTest::mouseClick(name, Qt::LeftButton, Qt::NoModifier, name->rect().center());
    QCOMPARE(log.Focused(), QStringLiteral("Name"));
    CCommitWatch commits(name);
    QCOMPARE(Fcitx5Call("Activate"), QString());
    QVERIFY(PressXKeys("yamada{space}{Return}"));
    QTRY_VERIFY_WITH_TIMEOUT(!commits.texts.isEmpty(), 5000);
    QCOMPARE(name->text(), QString());
    QVERIFY(!log.form.IsModified());
    // Unlocked, the same keyboard types into Name, and only that is in it.
    QVERIFY(log.form.OnCommand(ID_QSO_MODIFY));
    log.form.OnCommand(kFocusName);
    QTRY_COMPARE_WITH_TIMEOUT(Fcitx5State(), 2, 5000);
    QVERIFY(PressXKeys("ka{Return}"));
    QTRY_VERIFY_WITH_TIMEOUT(!name->text().isEmpty(), 5000);
    QCOMPARE(name->text(), QStringLiteral("か"));
    QCOMPARE(QString::fromStdString(log.form.Form().Text(ctlName)), QStringLiteral("か"));
#endif
}

void FormInputMethodTest::fcitx5KeepsAnotherWindowsState() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("KORVANE_TEST_FCITX5_IM"),
             "fcitx5 is not running: run this test through private-desktop.sh --fcitx5");
    CBusFormLog log;
    QVERIFY(log.ready);
    QVERIFY(EnterQthUnderFcitx5(log));
    // Another window, with an input context of its own that starts inactive.
    QLineEdit other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTRY_COMPARE_WITH_TIMEOUT(Fcitx5State(), 1, 5000);
    // Back in the form's QTH it is active again, and the other window keeps its own state.
    log.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&log.form));
    QTRY_COMPARE_WITH_TIMEOUT(Fcitx5State(), 2, 5000);
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTRY_COMPARE_WITH_TIMEOUT(Fcitx5State(), 1, 5000);
    // The operator opens it in the other window; the form's window comes back with Call
    // focused. Closing it for Call must reach the form's input context, not the other one.
    QCOMPARE(Fcitx5Call("Activate"), QString());
    QTRY_COMPARE_WITH_TIMEOUT(Fcitx5State(), 2, 5000);
    log.form.OnCommand(kFocusCall);  // the form's window is inactive: Call gets the focus later
    log.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&log.form));
    QTRY_COMPARE_WITH_TIMEOUT(Fcitx5State(), 1, 5000);
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTRY_COMPARE_WITH_TIMEOUT(Fcitx5State(), 2, 5000);
}

void FormInputMethodTest::ibusFollowsTheFields() {
    QVERIFY2(qEnvironmentVariableIsSet("KORVANE_TEST_IBUS"),
             "ibus is not running: run this test through private-desktop.sh --ibus");
    // The address as the form finds it: the file ibus-daemon wrote for this display.
    const QString address = CIbusSwitch::BusAddress();
    QVERIFY(!address.isEmpty());
    const QDBusConnection ibus =
        QDBusConnection::connectToBus(address, QStringLiteral("test-ibus"));
    QVERIFY(ibus.isConnected());
    CBusFormLog log;
    QVERIFY(log.ready);
    QCOMPARE(CBusFormInputMethod().Framework(), QStringLiteral("ibus"));
    log.form.OnCommand(kFocusQth);
    // The first switch starts anthy's engine, a program of its own.
    QTRY_COMPARE_WITH_TIMEOUT(IbusGlobalEngine(ibus), QStringLiteral("anthy"), 10000);
    log.form.OnCommand(kFocusCall);
    QTRY_COMPARE_WITH_TIMEOUT(IbusGlobalEngine(ibus), QStringLiteral("xkb:jp::jpn"), 5000);
    log.form.OnCommand(kFocusName);
    QTRY_COMPARE_WITH_TIMEOUT(IbusGlobalEngine(ibus), QStringLiteral("anthy"), 5000);
    // The operator switches to the layout by hand in Name; Enter on to Rem1 opens it again.
    QVERIFY(IbusSetGlobalEngine(ibus, QStringLiteral("xkb:jp::jpn")));
    QTest::keyClick(log.Field("Name"), Qt::Key_Return);
    QCOMPARE(log.Focused(), QStringLiteral("Rem1"));
    QTRY_COMPARE_WITH_TIMEOUT(IbusGlobalEngine(ibus), QStringLiteral("anthy"), 5000);
    // With the option off, entering G.L. leaves anthy on.
    log.doc.SetImeControl(0);
    log.form.OnCommand(kFocusGl);
    QCOMPARE(log.Focused(), QStringLiteral("GL"));
    QTest::qWait(300);
    QCOMPARE(IbusGlobalEngine(ibus), QStringLiteral("anthy"));
    QDBusConnection::disconnectFromBus(QStringLiteral("test-ibus"));
}

void FormInputMethodTest::theCodeSearchOpensFcitx5ForTheReading() {
    auto* fcitx5 = new CFakeFcitx5Controller;
    CServedObject served(fcitx5, "fake-fcitx5", "org.fcitx.Fcitx5", "/controller");
    QVERIFY(served.registered);
    CBusFormLog log;
    QVERIFY(log.ready);
    CCodeSearchModel model;
    model.database = log.doc.GetDatabase();
    model.callArea = 1;
    CCodeSearchDlg dialog(model);
    dialog.show();
    dialog.activateWindow();  // no window manager here to give it the focus
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* reading = dialog.findChild<QLineEdit*>(QStringLiteral("reading"));
    QVERIFY(reading);
    // The readings are kana: entering the reading opens the input method.
    reading->clearFocus();
    reading->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE_WITH_TIMEOUT(fcitx5->Switches(), QStringList({"Activate"}), 5000);
    fcitx5->SetByHand(2);
    reading->clearFocus();
    reading->setFocus(Qt::TabFocusReason);
    QTest::qWait(50);
    QCOMPARE(fcitx5->Switches(), QStringList({"Activate"}));  // open already: left alone
}

QTEST_MAIN(FormInputMethodTest)
#include "FormInputMethodTest.moc"
