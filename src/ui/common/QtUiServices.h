#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "toolkit/docview/UiServices.h"

class QSoundEffect;

// The program's UI services: real Qt message boxes and file dialogs, and a sound player. The
// status text leaves as a signal for the main window.
class CQtUiServices final : public QObject, public IUiServices {
    Q_OBJECT

public:
    explicit CQtUiServices(QObject* parent = nullptr);

    // The window the dialogs belong to; without one (or once it is gone) the active window.
    void SetParentWidget(QWidget* widget);

    int MessageBox(const std::string& text, unsigned type) override;
    std::optional<std::string> ChooseOpenFile(const FileDialogRequest& request) override;
    std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) override;
    std::optional<std::string> ChooseDataSource() override;
    int ShowDialog(CDialogModel& model) override;
    void SetStatusText(const std::string& text) override;
    void PlaySound(const std::string& path) override;
    void PostToGui(std::function<void()> work) override;
    void RunWhileWaiting(const std::string& text, const std::function<void()>& work) override;

    // The window that shows the dialog of a model type, under the name the model keeps in its
    // constant kName, so that the two never differ; it gets the model as that type and answers
    // IDOK or IDCANCEL. Another model that gives the same name is cancelled.
    template <class Model>
    requires requires { Model::kName; }
    void RegisterDialog(std::function<int(Model& model, QWidget* parent)> factory) {
        RegisterDialog(QString::fromUtf8(Model::kName), Typed<Model>(std::move(factory)));
    }
    // The same for one of the windows of a model that serves several (CImportModel), named by
    // its kind.
    template <class Model>
    requires requires(typename Model::Kind kind) { Model::NameOf(kind); }
    void RegisterDialog(typename Model::Kind kind,
                        std::function<int(Model& model, QWidget* parent)> factory) {
        RegisterDialog(QString::fromUtf8(Model::NameOf(kind)), Typed<Model>(std::move(factory)));
    }

    // The window that shows the dialog of that name (CDialogModel::Name), whatever the model's
    // type: what the typed registrations above come down to, and for tests' stand-in models.
    using DialogFactory = std::function<int(CDialogModel& model, QWidget* parent)>;
    void RegisterDialog(const QString& name, DialogFactory factory);

    // The sound file asked for last; empty before the first.
    QString LastSoundPath() const { return m_lastSound; }
    // The player, created with the first sound.
    QSoundEffect* SoundPlayer() const { return m_player; }

signals:
    void statusTextChanged(const QString& text);
    void soundRequested(const QString& path);

private:
    template <class Model>
    static DialogFactory Typed(std::function<int(Model&, QWidget*)> factory) {
        return [factory = std::move(factory)](CDialogModel& model, QWidget* parent) {
            auto* typed = dynamic_cast<Model*>(&model);
            return typed ? factory(*typed, parent) : IDCANCEL;
        };
    }

    QWidget* DialogParent() const;

    QPointer<QWidget> m_parentWidget;
    QHash<QString, DialogFactory> m_dialogs;
    QString m_lastSound;
    QSoundEffect* m_player = nullptr;
};
