#include "ui/common/JapaneseDesktop.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "ui/common/DialogUnits.h"

namespace {

bool HasJapaneseGlyphs(const QString& family) {
    return QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese);
}

// Qt's translations, loaded once however often the desktop is set up.
bool LoadQtTranslations(const QLocale& japanese) {
    static QTranslator* loaded = nullptr;
    if (loaded) return true;
    auto* translator = new QTranslator(qApp);
    if (!translator->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    loaded = translator;
    return true;
}

}  // namespace

QString JapaneseTextFace() {
    const QString desktop =
        QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
    if (HasJapaneseGlyphs(desktop)) return desktop;
    const QString installed = InstalledJapaneseFace(false);
    return installed.isEmpty() ? desktop : installed;
}

bool UseJapaneseDesktop() {
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    // Qt's widgets then read and write numbers as on a Japanese desktop, never with the decimal
    // comma of this desktop's locale; SQL and settings files never go through QLocale.
    QLocale::setDefault(japanese);
    RegisterFontSubstitutions();
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setFamily(JapaneseTextFace());
    QApplication::setFont(font);
    return LoadQtTranslations(japanese);
}
