#pragma once

#include <QFileDialog>
#include <QString>
#include <functional>
#include <optional>

// The program's file dialog: a QFileDialog that answers the chosen path, with an optional check
// that refuses a choice and keeps the dialog open, as the dialog's own accept would.
//
// Tests answer it through SetFileChooserAnswer instead of driving the real dialog: a QFileDialog
// answered through selectFile and accept races with its own file-system model and may stay open.
class CFileChooser final : public QFileDialog {
    Q_OBJECT

public:
    // The filters' names shown as given ("wavﾌｧｲﾙ *.wav"): they name their patterns already,
    // and the patterns Qt would append again in brackets only repeat them.
    explicit CFileChooser(QWidget* parent = nullptr, const QString& caption = QString(),
                          const QString& directory = QString(), const QString& filter = QString());

    // Answers true when the path may be taken; otherwise tells the operator why (the chooser is
    // its parent) and answers false, and the chooser stays open.
    using Check = std::function<bool(CFileChooser& chooser, const QString& path)>;
    void SetCheck(Check check) { m_check = std::move(check); }

    // Shows the chooser and answers the chosen path, or nullopt when the operator cancelled.
    std::optional<QString> Choose();

    void accept() override;

    // The path a name typed into this chooser stands for: relative to its folder, with the
    // default suffix when a save chooser's name has none.
    QString PathOf(const QString& name) const;

private:
    Check m_check;
};

// Answers every chooser in place of the operator until reset with an empty function: called with
// the chooser set up as it would be shown, it answers a name or nullopt (cancel). A name the
// chooser's check refuses makes it ask again, as the open dialog would.
using FileChooserAnswer = std::function<std::optional<QString>(CFileChooser& chooser)>;
void SetFileChooserAnswer(FileChooserAnswer answer);
