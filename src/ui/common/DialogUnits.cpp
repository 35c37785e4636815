#include "ui/common/DialogUnits.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>
#include <QWidget>
#include <cstdlib>
#include <iterator>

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
    // The average width as Windows takes it for dialog units: over the 52 Latin letters,
    // rounded to a whole pixel. A face's own average counts its kana and kanji too.
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // A font that reports nothing usable still lays out, at the size of the system font.
    m_baseWidth = letters > 0 ? (letters / 26 + 1) / 2 : 6;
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

namespace {

// Windows draws FixedSys from a bitmap with a single cell, 8 pixels wide and 15 high.
constexpr int kFixedSysCellWidth = 8;
constexpr int kFixedSysCellHeight = 15;

// The pixel sizes the search for a substitute's size tries.
constexpr int kSmallestPixelSize = 6;
constexpr int kLargestPixelSize = 48;

bool IsRasterFixedSys(const QString& family) {
    return family.compare(QLatin1String("FixedSys"), Qt::CaseInsensitive) == 0;
}

// The Windows names of fixed-pitch and of proportional Japanese Gothic faces, as templates,
// settings files and the operator's font choices spell them.
constexpr const char* kFixedPitchNames[] = {"ＭＳ ゴシック", "MS ゴシック", "MS ｺﾞｼｯｸ", "MS Gothic",
                                            "FixedSys"};
constexpr const char* kProportionalNames[] = {"ＭＳ Ｐゴシック", "MS Pゴシック", "MS Pｺﾞｼｯｸ",
                                              "MS PGothic", "MS UI Gothic"};

void Substitute(const char* const* names, std::size_t count, const QString& face) {
    if (face.isEmpty()) return;
    for (std::size_t i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(names[i]);
        // The one face, not a list the fallback might step past.
        QFont::removeSubstitutions(name);
        QFont::insertSubstitution(name, face);
    }
}

}  // namespace

int PixelSizeForBaseUnits(const QString& family, int baseWidth, int baseHeight) {
    int best = kSmallestPixelSize;
    int bestWidthMiss = -1;
    int bestHeightMiss = 0;
    for (int pixels = kSmallestPixelSize; pixels <= kLargestPixelSize; ++pixels) {
        QFont font(family);
        font.setPixelSize(pixels);
        const CDialogUnits units(font);
        const int widthMiss = std::abs(units.BaseWidth() - baseWidth);
        const int heightMiss = std::abs(units.BaseHeight() - baseHeight);
        if (bestWidthMiss < 0 || widthMiss < bestWidthMiss ||
            (widthMiss == bestWidthMiss && heightMiss < bestHeightMiss)) {
            best = pixels;
            bestWidthMiss = widthMiss;
            bestHeightMiss = heightMiss;
        }
        if (units.BaseWidth() > baseWidth) break;  // only wider from here on
    }
    return best;
}

QFont DialogFont(const char* family, int pointSize) {
    const QString name = QString::fromUtf8(family);
    QFont font(name);
    font.setStyleHint(QFont::SansSerif);
    if (IsRasterFixedSys(name)) {
        font.setPixelSize(PixelSizeForBaseUnits(name, kFixedSysCellWidth, kFixedSysCellHeight));
    } else {
        // Qt's logical inch is 96 pixels whatever the screen's scale, as Windows' is at 100 %.
        font.setPointSize(pointSize);
    }
    return font;
}

QString InstalledJapaneseFace(bool proportional) {
    const QString ipaFixed = QStringLiteral("IPAGothic");
    const QString ipaProportional = QStringLiteral("IPAPGothic");
    const QString first = proportional ? ipaProportional : ipaFixed;
    const QString second = proportional ? ipaFixed : ipaProportional;
    if (QFontDatabase::hasFamily(first)) return first;
    if (QFontDatabase::hasFamily(second)) return second;
    QString anyJapanese;
    for (const QString& family : QFontDatabase::families(QFontDatabase::Japanese)) {
        if (QFontDatabase::isFixedPitch(family) != proportional) return family;
        if (anyJapanese.isEmpty()) anyJapanese = family;
    }
    return anyJapanese;
}

void RegisterFontSubstitutions() {
    Substitute(kFixedPitchNames, std::size(kFixedPitchNames), InstalledJapaneseFace(false));
    Substitute(kProportionalNames, std::size(kProportionalNames), InstalledJapaneseFace(true));
}
