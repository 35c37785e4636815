#include "ui/common/FileChooser.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

FileChooserAnswer& Answer() {
    static FileChooserAnswer answer;
    return answer;
}

// A check that keeps refusing would ask a scripted answer for ever.
constexpr int kMostScriptedTries = 20;

}  // namespace

void SetFileChooserAnswer(FileChooserAnswer answer) { Answer() = std::move(answer); }

CFileChooser::CFileChooser(QWidget* parent, const QString& caption, const QString& directory,
                           const QString& filter)
    : QFileDialog(parent, caption, directory) {
    // Before the filters, which the dialog shows as the option stands when they are set.
    setOption(HideNameFilterDetails);
    setNameFilter(filter);
}

QString CFileChooser::PathOf(const QString& name) const {
    QString path = QDir(directory()).filePath(name);
    if (acceptMode() == AcceptSave && !defaultSuffix().isEmpty() &&
        QFileInfo(path).suffix().isEmpty()) {
        path += QLatin1Char('.') + defaultSuffix();
    }
    return QDir::cleanPath(path);
}

std::optional<QString> CFileChooser::Choose() {
    if (const FileChooserAnswer& answer = Answer()) {
        for (int tries = 0; tries < kMostScriptedTries; ++tries) {
            const std::optional<QString> name = answer(*this);
            if (!name) return std::nullopt;
            const QString path = PathOf(*name);
            if (!m_check || m_check(*this, path)) return path;
        }
        return std::nullopt;
    }
    if (exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return files.first();
}

void CFileChooser::accept() {
    if (m_check) {
        const QStringList files = selectedFiles();
        if (!files.isEmpty() && !m_check(*this, files.first())) return;
    }
    QFileDialog::accept();
}
