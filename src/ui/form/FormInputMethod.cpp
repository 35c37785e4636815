#include "ui/form/FormInputMethod.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QVariant>
#include <vector>

#include "form/InputMethodSwitch.h"

namespace {

// Long enough for a busy daemon, short enough that a hung one costs the operator no more than a
// moment at a field.
constexpr int kCallTimeoutMs = 250;
// How long after a look that found no framework, or after the one in use stopped answering, the
// fields leave the input method alone before one looks again.
constexpr qint64 kLookAgainMs = 5000;

// The reply, or an error reply when none came in time.
QDBusMessage Call(const QDBusConnection& bus, const char* service, const char* path,
                  const char* interface, const QString& method,
                  const QList<QVariant>& arguments = {}) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                       QString::fromLatin1(interface), method);
    call.setArguments(arguments);
    // Block, not BlockWithGui: no event of the form may run while a field's focus change waits.
    return bus.call(call, QDBus::Block, kCallTimeoutMs);
}

bool NoOneAnswered(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ErrorMessage) return false;
    const QString error = reply.errorName();
    return error == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
           error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           error == QLatin1String("org.freedesktop.DBus.Error.Disconnected") ||
           error == QLatin1String("org.freedesktop.DBus.Error.Timeout");
}

// The value inside any number of variants.
QVariant Unwrapped(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

// An IBusEngineDesc: a structure of its type name, its attachments, then the engine's name, long
// name, description, language, licence, author, icon, layout and rank, and more the form does not
// read. An engine with an empty name when it is none.
CIbusEngine EngineOf(const QVariant& value) {
    const QVariant inner = Unwrapped(value);
    if (inner.metaType() != QMetaType::fromType<QDBusArgument>()) return {};
    const QDBusArgument argument = qvariant_cast<QDBusArgument>(inner);
    if (argument.currentType() != QDBusArgument::StructureType) return {};
    QString type;
    QVariantMap attachments;
    QString name, longName, description, language, licence, author, icon, layout;
    uint rank = 0;
    argument.beginStructure();
    argument >> type >> attachments >> name >> longName >> description >> language >> licence >>
        author >> icon >> layout >> rank;
    argument.endStructure();
    if (type != QLatin1String("IBusEngineDesc")) return {};
    return {name.toStdString(), language.toStdString(), rank};
}

QString MachineId() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray id = file.readAll().trimmed();
            if (!id.isEmpty()) return QString::fromLatin1(id);
        }
    }
    return {};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// fcitx5

bool CFcitx5Switch::RunsOn(const QDBusConnection& bus) {
    if (!bus.isConnected()) return false;
    // Asked here rather than through bus.interface(), which would wait 25 s for a hung bus.
    const QDBusMessage reply =
        Call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
             QStringLiteral("NameHasOwner"), {QString::fromLatin1(kService)});
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().front().toBool();
}

std::optional<bool> CFcitx5Switch::IsOpen() {
    const QDBusMessage reply = Call(m_bus, kService, kPath, kInterface, QStringLiteral("State"));
    if (NoOneAnswered(reply)) m_answers = false;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return Fcitx5StateIsOpen(reply.arguments().front().toInt());
}

void CFcitx5Switch::SetOpen(bool open) {
    const QDBusMessage reply =
        Call(m_bus, kService, kPath, kInterface,
             open ? QStringLiteral("Activate") : QStringLiteral("Deactivate"));
    if (NoOneAnswered(reply)) m_answers = false;
}

// ---------------------------------------------------------------------------------------------
// ibus

QString CIbusSwitch::BusAddress() {
    const QString fromEnvironment = qEnvironmentVariable("IBUS_ADDRESS");
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    const std::string name = IbusAddressFileName(
        MachineId().toStdString(), qEnvironmentVariable("DISPLAY").toStdString(),
        qEnvironmentVariable("WAYLAND_DISPLAY").toStdString());
    if (name.empty()) return {};
    QFile file(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                   .filePath(QStringLiteral("ibus/bus/") + QString::fromStdString(name)));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromStdString(IbusAddressInFile(file.read(64 * 1024).toStdString()));
}

bool CIbusSwitch::RunsOn(const QDBusConnection& bus) {
    if (!bus.isConnected()) return false;
    // The daemon is the bus itself, so there is no name to look up: ask it something.
    const QDBusMessage reply =
        Call(bus, kService, kPath, "org.freedesktop.DBus.Peer", QStringLiteral("Ping"));
    return reply.type() == QDBusMessage::ReplyMessage;
}

QString CIbusSwitch::GlobalEngine() {
    const QDBusMessage reply =
        Call(m_bus, kService, kPath, "org.freedesktop.DBus.Properties", QStringLiteral("Get"),
             {QString::fromLatin1(kInterface), QStringLiteral("GlobalEngine")});
    if (NoOneAnswered(reply)) m_answers = false;
    // An error here is "No global engine": nothing chosen yet.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return QString::fromStdString(EngineOf(reply.arguments().front()).name);
}

std::optional<bool> CIbusSwitch::IsOpen() {
    const std::string engine = GlobalEngine().toStdString();
    if (!m_answers) return std::nullopt;
    const bool open = IbusEngineIsOpen(engine);
    if (!engine.empty()) (open ? m_lastOpen : m_lastClosed) = engine;
    return open;
}

void CIbusSwitch::SetOpen(bool open) {
    std::vector<CIbusEngine> engines;
    if ((open ? m_lastOpen : m_lastClosed).empty()) {
        // Every engine installed: the daemon keeps no list of the operator's own.
        const QDBusMessage reply =
            Call(m_bus, kService, kPath, "org.freedesktop.DBus.Properties", QStringLiteral("Get"),
                 {QString::fromLatin1(kInterface), QStringLiteral("Engines")});
        if (NoOneAnswered(reply)) {
            m_answers = false;
            return;
        }
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            const QVariant list = Unwrapped(reply.arguments().front());
            if (list.metaType() == QMetaType::fromType<QDBusArgument>()) {
                const QDBusArgument argument = qvariant_cast<QDBusArgument>(list);
                argument.beginArray();
                while (!argument.atEnd()) {
                    QDBusVariant item;
                    argument >> item;
                    engines.push_back(EngineOf(item.variant()));
                }
                argument.endArray();
            }
        }
    }
    const std::string engine = IbusEngineFor(open, engines, m_lastOpen, m_lastClosed);
    if (engine.empty()) return;
    // The daemon answers only once the engine runs, and a converting engine is a program that
    // may take a second to start: waiting would hold the field, and a wait cut short would count
    // ibus as gone. The call is sent without waiting; the daemon takes the calls in order, so
    // what the form asks next sees the engine set.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
        QStringLiteral("SetGlobalEngine"));
    call.setArguments({QString::fromStdString(engine)});
    if (!m_bus.send(call)) {
        m_answers = false;
        return;
    }
    (open ? m_lastOpen : m_lastClosed) = engine;
}

// ---------------------------------------------------------------------------------------------
// The form's input method

CBusFormInputMethod::CBusFormInputMethod()
    // A name of its own: the connections of two forms must not close each other.
    : m_ibusConnection(QStringLiteral("korvane-ibus-%1").arg(reinterpret_cast<quintptr>(this))) {}

CBusFormInputMethod::~CBusFormInputMethod() {
    m_switch.reset();
    QDBusConnection::disconnectFromBus(m_ibusConnection);
}

IInputMethodSwitch* CBusFormInputMethod::Switch() const {
    if (m_switch && m_switch->Answers()) return m_switch.get();
    if (m_switch) {
        // A framework that stopped answering is not asked at every field: the operator would
        // wait at each one.
        m_switch.reset();
        m_framework.clear();
        QDBusConnection::disconnectFromBus(m_ibusConnection);
        m_sinceLook.start();
        return nullptr;
    }
    if (m_sinceLook.isValid() && m_sinceLook.elapsed() < kLookAgainMs) return nullptr;
    m_sinceLook.start();
    // Windows that are not on a screen reach no input method: the one running belongs to the
    // windows of other programs.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return nullptr;
    const QDBusConnection session = QDBusConnection::sessionBus();
    if (CFcitx5Switch::RunsOn(session)) {
        m_switch = std::make_unique<CFcitx5Switch>(session);
        m_framework = QStringLiteral("fcitx5");
        return m_switch.get();
    }
    const QString address = CIbusSwitch::BusAddress();
    if (address.isEmpty()) return nullptr;
    const QDBusConnection ibus = QDBusConnection::connectToBus(address, m_ibusConnection);
    if (!CIbusSwitch::RunsOn(ibus)) {
        QDBusConnection::disconnectFromBus(m_ibusConnection);
        return nullptr;
    }
    m_switch = std::make_unique<CIbusSwitch>(ibus);
    m_framework = QStringLiteral("ibus");
    return m_switch.get();
}

std::optional<bool> CBusFormInputMethod::IsOpen(QWidget*) const {
    IInputMethodSwitch* framework = Switch();
    if (!framework) return std::nullopt;
    return framework->IsOpen();
}

void CBusFormInputMethod::Open(QWidget*) {
    if (IInputMethodSwitch* framework = Switch()) framework->SetOpen(true);
}

void CBusFormInputMethod::Close(QWidget*) {
    if (IInputMethodSwitch* framework = Switch()) framework->SetOpen(false);
}

QString CBusFormInputMethod::Framework() const {
    Switch();
    return m_framework;
}
