#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QString>
#include <memory>
#include <optional>
#include <string>

class QWidget;

// Opens and closes the input method of one field. The form asks only for the fields it enters,
// and only when the log's input method option is on.
class IFormInputMethod {
public:
    virtual ~IFormInputMethod() = default;
    // Open or closed; nothing when the field has no input method to switch.
    virtual std::optional<bool> IsOpen(QWidget* field) const = 0;
    virtual void Open(QWidget* field) = 0;
    virtual void Close(QWidget* field) = 0;
};

// One input method framework's on/off switch, reached over its bus. Qt offers no way to switch an
// input method on: its input context only passes keys and texts, so the framework is asked
// directly. Every call waits a short while at most; a framework that does not answer in time
// counts as gone.
class IInputMethodSwitch {
public:
    virtual ~IInputMethodSwitch() = default;
    // Open or closed; nothing when it cannot tell (no input context has the focus, no answer).
    virtual std::optional<bool> IsOpen() = 0;
    virtual void SetOpen(bool open) = 0;
    // False once a call found no one answering.
    virtual bool Answers() const = 0;
};

// fcitx5: its controller object on the session bus switches the input context that has the
// focus.
class CFcitx5Switch final : public IInputMethodSwitch {
public:
    static constexpr const char* kService = "org.fcitx.Fcitx5";
    static constexpr const char* kPath = "/controller";
    static constexpr const char* kInterface = "org.fcitx.Fcitx.Controller1";

    explicit CFcitx5Switch(const QDBusConnection& bus) : m_bus(bus) {}
    static bool RunsOn(const QDBusConnection& bus);

    std::optional<bool> IsOpen() override;
    void SetOpen(bool open) override;
    bool Answers() const override { return m_answers; }

private:
    QDBusConnection m_bus;
    bool m_answers = true;
};

// ibus: its daemon on its own bus; open is a converting engine as the global engine, closed a
// keyboard layout. The engines last seen or set of either kind are the ones switched back to, so
// that an operator's own choice of engine stays.
class CIbusSwitch final : public IInputMethodSwitch {
public:
    static constexpr const char* kService = "org.freedesktop.IBus";
    static constexpr const char* kPath = "/org/freedesktop/IBus";
    static constexpr const char* kInterface = "org.freedesktop.IBus";

    explicit CIbusSwitch(const QDBusConnection& bus) : m_bus(bus) {}
    // The address of ibus's bus: IBUS_ADDRESS, else the file ibus-daemon wrote for this display;
    // empty when ibus does not run.
    static QString BusAddress();
    static bool RunsOn(const QDBusConnection& bus);

    std::optional<bool> IsOpen() override;
    void SetOpen(bool open) override;
    bool Answers() const override { return m_answers; }

private:
    QString GlobalEngine();

    QDBusConnection m_bus;
    bool m_answers = true;
    std::string m_lastOpen;
    std::string m_lastClosed;
};

// The form's input method: fcitx5 on the session bus, else ibus on its own bus; with neither
// running, and on the offscreen platform, it leaves the input method alone. It looks for them at
// the first field the form enters, and again (at most every few seconds) after the one it used has
// gone.
class CBusFormInputMethod final : public IFormInputMethod {
public:
    CBusFormInputMethod();
    ~CBusFormInputMethod() override;

    std::optional<bool> IsOpen(QWidget* field) const override;
    void Open(QWidget* field) override;
    void Close(QWidget* field) override;

    // "fcitx5", "ibus" or empty: the framework it switches now.
    QString Framework() const;

private:
    IInputMethodSwitch* Switch() const;

    QString m_ibusConnection;
    mutable std::unique_ptr<IInputMethodSwitch> m_switch;
    mutable QString m_framework;
    mutable QElapsedTimer m_sinceLook;
};
