#pragma once

#include <QDialog>
#include <QString>

struct OrvFixedFileInfo;

// The About box: the program's icon, its version as the version block gives it and one fixed
// line.
class CAboutDlg final : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // "Korvane Version 0.911" for the file version 0.9.1.1: the major number, a point, then the
    // other three numbers with nothing between them.
    static QString VersionText(const OrvFixedFileInfo& block);
    // The version line of the program's own block, read now; a program without a block says so.
    static QString ProgramVersionText();
};
