#include "ui/common/DialogUnits.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>
#include <QWidget>

namespace {

// Rounds like the conversion of dialog templates does (MulDiv), so that neighbouring controls
// meet at the same pixel.
int Scale(int units, int base, int divisor) {
    const long long product = static_cast<long long>(units) * base;
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor : (product - half) / divisor);
}

}  // namespace

CDialogUnits::CDialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // A font that reports nothing usable still lays out, at the size of the system font.
    m_baseWidth = metrics.averageCharWidth() > 0 ? metrics.averageCharWidth() : 6;
    m_baseHeight = metrics.height() > 0 ? metrics.height() : 13;
}

int CDialogUnits::X(int units) const { return Scale(units, m_baseWidth, 4); }

int CDialogUnits::Y(int units) const { return Scale(units, m_baseHeight, 8); }

QSize CDialogUnits::Size(int cx, int cy) const { return {X(cx), Y(cy)}; }

QRect CDialogUnits::Rect(int x, int y, int cx, int cy) const {
    return {QPoint(X(x), Y(y)), Size(cx, cy)};
}

void CDialogUnits::Place(QWidget* control, int x, int y, int cx, int cy) const {
    control->setGeometry(Rect(x, y, cx, cy));
}

QFont DialogFont(const char* family, int pointSize) {
    QFont font(QString::fromUtf8(family), pointSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void RegisterFontSubstitutions() {
    const QString japaneseFace = QStringLiteral("IPAGothic");
    if (!QFontDatabase::hasFamily(japaneseFace)) return;
    for (const char* name : {"ＭＳ ゴシック", "MS Pｺﾞｼｯｸ", "MS Pゴシック", "FixedSys"}) {
        QFont::insertSubstitution(QString::fromUtf8(name), japaneseFace);
    }
}
