#pragma once

// The screens of the offscreen platform for a widget test that needs other ones than its single
// 800 x 800 screen: call before the QApplication is made.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Writes the platform's screen list (a JSON array of objects with "name", "x", "y", "width" and
// "height") into the folder and points the offscreen platform at it. False when the file
// cannot be written.
inline bool UseOffscreenScreens(const QTemporaryDir& folder, const char* screens) {
    if (!folder.isValid()) return false;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("screens.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray config = QByteArray(R"({"screens": )") + screens + "}";
    if (file.write(config) != config.size()) return false;
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
    return true;
}
