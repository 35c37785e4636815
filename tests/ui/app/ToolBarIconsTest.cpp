/*
 * Checks which picture a toolbar button gets when the icon theme is absent, complete or nearly
 * empty. The themes are written to a temporary folder that initTestCase makes the theme search
 * path, so the names in play are the ones a test put there. Pictures are compared as rendered
 * images, because QIcon has no comparison by content. The theme name is global to the application,
 * so each test sets its own before it asks for an icon.
 */
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>
#include <vector>

#include "toolkit/docview/CommandIds.h"
#include "toolkit/docview/CommandTable.h"
#include "ui/app/ToolBarIcons.h"

namespace {

QImage Picture(const QIcon& icon) { return icon.pixmap(QSize(16, 15)).toImage(); }

// Keeps the order of the layout, which the theme test relies on when it compares the names asked
// with its own list. Separators and commands without an icon name are left out.
std::vector<int> ButtonsWithPictures() {
    std::vector<int> commands;
    for (const int command : ToolBarLayout())
        if (command != kToolBarSeparator && !ToolBarIconNames(command).isEmpty())
            commands.push_back(command);
    return commands;
}

}  // namespace

class ToolBarIconsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_themes;

    // An icon theme with a one-colour picture for each name given.
    void MakeTheme(const QString& theme, const QStringList& names) {
        QDir dir(m_themes.path());
        QVERIFY(dir.mkpath(theme + QStringLiteral("/16x16/actions")));
        QFile index(dir.filePath(theme + QStringLiteral("/index.theme")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        // Qt takes a folder for a theme only with an index.theme, and looks for pictures only in
        // the folders listed under Directories.
        index.write("[Icon Theme]\nName=" + theme.toUtf8() +
                    "\nDirectories=16x16/actions\n\n[16x16/actions]\nSize=16\nType=Fixed\n");
        index.close();
        for (qsizetype i = 0; i < names.size(); ++i) {
            QImage image(16, 16, QImage::Format_ARGB32);
            // The hue steps by 20 degrees, so index 3 gets 60 and the 14 names of the full theme
            // end at 260, all different. From the 19th name on the hues would repeat.
            image.fill(QColor::fromHsv(static_cast<int>(i * 20 % 360), 200, 200));
            QVERIFY(image.save(
                dir.filePath(theme + QStringLiteral("/16x16/actions/") + names[i] + ".png")));
        }
    }

private slots:
    void initTestCase() {
        QVERIFY(m_themes.isValid());
        QIcon::setThemeSearchPaths({m_themes.path()});
    }

    void withoutAThemeEveryButtonHasAPictureOfItsOwn() {
        QIcon::setThemeName(QStringLiteral("no-such-theme"));
        const QStyle& style = *QApplication::style();
        const std::vector<int> commands = ButtonsWithPictures();
        // A fixed count, since the loops below would pass on an empty list.
        QCOMPARE(commands.size(), std::size_t{14});
        for (std::size_t i = 0; i < commands.size(); ++i) {
            const QImage picture = Picture(ToolBarIcon(commands[i], style));
            QVERIFY2(!picture.isNull(), qPrintable(QString::number(commands[i])));
            // Comparing with the earlier buttons only covers each pair once, 91 pairs for 14
            // buttons.
            for (std::size_t j = 0; j < i; ++j)
                QVERIFY2(picture != Picture(ToolBarIcon(commands[j], style)),
                         qPrintable(
                             QStringLiteral("%1 looks like %2").arg(commands[i]).arg(commands[j])));
        }
        // Cut is no bin, Paste no check mark.
        QVERIFY(Picture(ToolBarIcon(ID_EDIT_CUT, style)) !=
                Picture(style.standardIcon(QStyle::SP_TrashIcon)));
        for (const QStyle::StandardPixmap check :
             {QStyle::SP_DialogApplyButton, QStyle::SP_DialogOkButton})
            QVERIFY(Picture(ToolBarIcon(ID_EDIT_PASTE, style)) !=
                    Picture(style.standardIcon(check)));
        // The five quick work slots show their names.
        QVERIFY(ToolBarIcon(ID_NEW_A, style).isNull());
    }

    void theDesktopThemeIsAskedByTheStandardNames() {
        const QStringList names{"document-new",  "document-open", "document-save", "edit-cut",
                                "edit-copy",     "edit-paste",    "go-first",      "go-previous",
                                "go-next",       "go-last",       "list-add",      "edit-delete",
                                "document-edit", "help-about"};
        MakeTheme(QStringLiteral("full"), names);
        QIcon::setThemeName(QStringLiteral("full"));
        QStringList asked;
        for (const int command : ButtonsWithPictures()) {
            const QIcon icon = ToolBarIcon(command, *QApplication::style());
            asked << icon.name();
            const QImage picture = Picture(icon);
            // The colour is worked out from the name the icon reports, so a right name with a
            // wrong picture fails too: "go-first" is index 6, hue 120. The pixel read is in the
            // middle of the 16 by 15 picture, away from any scaled edge.
            const QColor expected =
                QColor::fromHsv(static_cast<int>(names.indexOf(icon.name()) * 20 % 360), 200, 200);
            QCOMPARE(picture.pixelColor(8, 7).rgb(), expected.rgb());
        }
        QCOMPARE(asked, names);
    }

    void aMissingNameFallsToTheNextOneThenToTheStyle() {
        // "document-edit" is absent here, so the modify button has to go on to its second name.
        // Delete finds no picture in this theme and ends at the style's bin.
        MakeTheme(QStringLiteral("partial"), {"document-properties", "edit-paste"});
        QIcon::setThemeName(QStringLiteral("partial"));
        const QStyle& style = *QApplication::style();
        QCOMPARE(ToolBarIcon(ID_QSO_MODIFY, style).name(), QStringLiteral("document-properties"));
        QCOMPARE(ToolBarIcon(ID_EDIT_PASTE, style).name(), QStringLiteral("edit-paste"));
        QCOMPARE(Picture(ToolBarIcon(ID_QSO_DELETE, style)),
                 Picture(style.standardIcon(QStyle::SP_TrashIcon)));
    }
};

QTEST_MAIN(ToolBarIconsTest)
#include "ToolBarIconsTest.moc"
