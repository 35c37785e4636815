#include "ui/app/AboutDlg.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "ui/common/DialogUnits.h"
#include "util/OrvString.h"
#include "util/OrvSystem.h"

QString CAboutDlg::VersionText(const OrvFixedFileInfo& block) {
    const std::uint32_t high = block.dwFileVersionMS;
    const std::uint32_t low = block.dwFileVersionLS;
    return QString::fromStdString(OrvFormat(
        "Korvane Version %i.%i%i%i", static_cast<int>(high >> 16), static_cast<int>(high & 0xFFFF),
        static_cast<int>(low >> 16), static_cast<int>(low & 0xFFFF)));
}

QString CAboutDlg::ProgramVersionText() {
    OrvFixedFileInfo block{};
    if (OrvReadVersion(kOrvVersionResource, block) != 0) {
        return QStringLiteral("Korvane Version 不明");
    }
    return VersionText(block);
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Korvaneのﾊﾞｰｼﾞｮﾝ情報"));
    setFont(DialogFont("MS Pｺﾞｼｯｸ", 9));
    const CDialogUnits du(font());
    setFixedSize(du.Size(235, 55));

    // The program's own icon once the application has one, otherwise the style's.
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_MessageBoxInformation);
    auto* iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("icon"));
    const QRect iconRect = du.Rect(11, 17, 20, 20);
    const int side = qMin(iconRect.width(), iconRect.height());
    iconLabel->setPixmap(icon.pixmap(side, side));
    iconLabel->setAlignment(Qt::AlignCenter);
    iconLabel->setGeometry(iconRect);

    auto* version = new QLabel(ProgramVersionText(), this);
    version->setObjectName(QStringLiteral("version"));
    du.Place(version, 40, 10, 130, 10);
    auto* second = new QLabel(QStringLiteral("ｱﾏﾁｭｱ無線 QSO ﾛｸﾞ"), this);
    second->setObjectName(QStringLiteral("description"));
    du.Place(second, 40, 26, 130, 10);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    du.Place(ok, 178, 7, 50, 14);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
