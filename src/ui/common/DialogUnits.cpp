#include "ui/common/DialogUnits.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>
#include <QWidget>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <utility>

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
// settings files and the operator's font choices spell them; other spellings of the same names
// are recognised by their key (WindowsFaceKey).
constexpr const char* kFixedPitchNames[] = {"ＭＳ ゴシック", "MS ゴシック", "MS ｺﾞｼｯｸ", "MS Gothic",
                                            "FixedSys"};
constexpr const char* kProportionalNames[] = {"ＭＳ Ｐゴシック", "MS Pゴシック", "MS Pｺﾞｼｯｸ",
                                              "MS PGothic", "MS UI Gothic"};

// The installed faces looked for, by pitch, best first.
constexpr const char* kFixedPitchFaces[] = {"IPAGothic", "Noto Sans Mono CJK JP"};
constexpr const char* kProportionalFaces[] = {"IPAPGothic", "Noto Sans CJK JP"};

// A name as its spellings share it: full-width letters and half-width kana folded (NFKC),
// without spaces of either width, in lower case.
QString WindowsFaceKey(const QString& name) {
    QString key = name.normalized(QString::NormalizationForm_KC).toCaseFolded();
    key.remove(QLatin1Char(' '));
    key.remove(QChar(0x3000));
    return key;
}

bool IsOneOf(const QString& key, const char* const* names, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (WindowsFaceKey(QString::fromUtf8(names[i])) == key) return true;
    return false;
}

// Whether the face draws Latin letters in one width: the fixed-pitch Japanese faces report
// themselves as dual-width, so fontconfig's spacing says nothing useful.
bool DrawsFixedPitch(const QString& family) {
    QFont font(family);
    font.setPixelSize(16);
    const QFontMetrics metrics(font);
    const int w = metrics.horizontalAdvance(QLatin1Char('W'));
    return w == metrics.horizontalAdvance(QLatin1Char('i')) &&
           w == metrics.horizontalAdvance(QLatin1Char('0'));
}

// The faces a desktop other than this one would have, for the tests; none: what is installed.
std::optional<QStringList>& FacesInstalledOverride() {
    static std::optional<QStringList> faces;
    return faces;
}

bool IsInstalled(const QString& face) {
    const std::optional<QStringList>& only = FacesInstalledOverride();
    return only ? only->contains(face) : QFontDatabase::hasFamily(face);
}

QString FirstInstalled(const char* const* faces, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const QString face = QString::fromUtf8(faces[i]);
        if (IsInstalled(face)) return face;
    }
    return {};
}

void Substitute(const QString& name, const QString& face) {
    if (face.isEmpty()) return;
    // The one face, not a list the fallback might step past.
    QFont::removeSubstitutions(name);
    QFont::insertSubstitution(name, face);
}

void Substitute(const char* const* names, std::size_t count, const QString& face) {
    for (std::size_t i = 0; i < count; ++i) Substitute(QString::fromUtf8(names[i]), face);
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
    MapWindowsFace(name);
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

namespace {

// The face of each pitch once found (fixed, proportional): every dialog font asks, and the
// search past the known faces measures every Japanese face installed.
std::optional<QString>& FoundFace(bool proportional) {
    static std::optional<QString> found[2];
    return found[proportional ? 1 : 0];
}

QString FindJapaneseFace(bool proportional) {
    const QString right = proportional
                              ? FirstInstalled(kProportionalFaces, std::size(kProportionalFaces))
                              : FirstInstalled(kFixedPitchFaces, std::size(kFixedPitchFaces));
    if (!right.isEmpty()) return right;
    QString anyJapanese;
    for (const QString& family : QFontDatabase::families(QFontDatabase::Japanese)) {
        if (!IsInstalled(family)) continue;
        if (DrawsFixedPitch(family) != proportional) return family;
        if (anyJapanese.isEmpty()) anyJapanese = family;
    }
    // The known face of the other pitch before any other Japanese face.
    const QString other = proportional
                              ? FirstInstalled(kFixedPitchFaces, std::size(kFixedPitchFaces))
                              : FirstInstalled(kProportionalFaces, std::size(kProportionalFaces));
    return other.isEmpty() ? anyJapanese : other;
}

}  // namespace

QString InstalledJapaneseFace(bool proportional) {
    std::optional<QString>& found = FoundFace(proportional);
    if (!found) found = FindJapaneseFace(proportional);
    return *found;
}

WindowsFaceKind WindowsFaceKindOf(const QString& name) {
    const QString key = WindowsFaceKey(name);
    if (IsOneOf(key, kFixedPitchNames, std::size(kFixedPitchNames)))
        return WindowsFaceKind::fixedPitch;
    if (IsOneOf(key, kProportionalNames, std::size(kProportionalNames)))
        return WindowsFaceKind::proportional;
    return WindowsFaceKind::none;
}

void MapWindowsFace(const QString& name) {
    const WindowsFaceKind kind = WindowsFaceKindOf(name);
    if (kind == WindowsFaceKind::none) return;
    const QStringList mapped = QFont::substitutes(name);
    const QString face = InstalledJapaneseFace(kind == WindowsFaceKind::proportional);
    if (mapped.size() != 1 || mapped.front() != face) Substitute(name, face);
}

void SetJapaneseFacesInstalled(std::optional<QStringList> faces) {
    FacesInstalledOverride() = std::move(faces);
    FoundFace(false).reset();
    FoundFace(true).reset();
    RegisterFontSubstitutions();
}

void RegisterFontSubstitutions() {
    Substitute(kFixedPitchNames, std::size(kFixedPitchNames), InstalledJapaneseFace(false));
    Substitute(kProportionalNames, std::size(kProportionalNames), InstalledJapaneseFace(true));
}
