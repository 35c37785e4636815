// The main window and every dialog under a dark palette (a dark Qt style or the desktop's dark
// theme) and under a light one: every text reads against what it is drawn on, and the form's own
// background painting still shows.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStyleFactory>
#include <QtTest>
#include <functional>
#include <memory>
#include <vector>

#include "codes/CodeSearch.h"
#include "codes/CodeSet.h"
#include "document/DialogModels.h"
#include "document/SearchConditionModel.h"
#include "export/AdifExportModel.h"
#include "form/Background.h"
#include "support/ProgramOnLog.h"
#include "support/QtTestSupport.h"
#include "toolkit/db/DataSourceChoice.h"
#include "toolkit/docview/View.h"
#include "ui/app/AboutDlg.h"
#include "ui/app/OpenChoiceDlg.h"
#include "ui/app/WelcomeDlg.h"
#include "ui/codes/CodeImportDlg.h"
#include "ui/codes/CodeSearchDlg.h"
#include "ui/common/DataSourceDlg.h"
#include "ui/common/PasswordDlg.h"
#include "ui/export/AdifExportDlg.h"
#include "ui/form/BackgroundDlg.h"
#include "ui/form/HistoryEditDlg.h"
#include "ui/import/AdifImportDlg.h"
#include "ui/import/QsoTextImportDlg.h"
#include "ui/import/ThlImportDlg.h"
#include "ui/import/ThlTextImportDlg.h"
#include "ui/views/DirectSqlDlg.h"
#include "ui/views/SearchConditionDlg.h"

namespace {

// The dark palette of a dark desktop theme: light text on near-black windows and fields.
QPalette DarkPalette() {
    QPalette p;
    const QColor window(0x2b, 0x2b, 0x2b), base(0x1e, 0x1e, 0x1e), text(0xe6, 0xe6, 0xe6);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, window);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, QColor(0x3c, 0x3c, 0x3c));
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, Qt::white);
        p.setColor(group, QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::ToolTipBase, window);
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::PlaceholderText, QColor(0xa0, 0xa0, 0xa0));
        p.setColor(group, QPalette::Light, QColor(0x50, 0x50, 0x50));
        p.setColor(group, QPalette::Midlight, QColor(0x44, 0x44, 0x44));
        p.setColor(group, QPalette::Mid, QColor(0x30, 0x30, 0x30));
        p.setColor(group, QPalette::Dark, QColor(0x18, 0x18, 0x18));
        p.setColor(group, QPalette::Shadow, Qt::black);
    }
    p.setColor(QPalette::Disabled, QPalette::Window, window);
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(0x3c, 0x3c, 0x3c));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    return p;
}

double Luminance(const QColor& c) {
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The contrast ratio of two colours, 1 to 21.
double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most of the area is painted in, inside its frame: what its text stands on.
QColor GroundOf(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    const QRect inside = area.adjusted(2, 2, -2, -2).intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y)];
    QRgb most = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > best) {
            best = it.value();
            most = it.key();
        }
    return QColor::fromRgb(most);
}

QString TextOf(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text().isEmpty() ? "edit" : edit->text();
    if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractItemView*>(w)) return "text";
    if (auto* group = qobject_cast<QGroupBox*>(w)) return group->title();
    if (auto* header = qobject_cast<QHeaderView*>(w)) return header->count() > 0 ? "header" : "";
    return {};
}

// Every enabled text of the window, with the colour its palette draws it in, against the
// ground it is drawn on: lines "what (ratio)" for those under 4.5.
QStringList Unreadable(QWidget* window, const QString& where) {
    QApplication::processEvents();
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal scale = image.devicePixelRatio();
    QStringList failures;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || !w->isEnabled() || w->width() < 4 || w->height() < 4)
            continue;
        const QString text = TextOf(w);
        if (text.isEmpty()) continue;
        // Item views draw on their viewport, headers on their sections.
        QWidget* ground = w;
        if (auto* view = qobject_cast<QAbstractItemView*>(w);
            view && !qobject_cast<QHeaderView*>(w))
            ground = view->viewport();
        // Only what shows: a form larger than its pane is partly scrolled away.
        const QRect shown = ground->visibleRegion().boundingRect();
        if (shown.width() < 4 || shown.height() < 4) continue;
        QRect area(ground->mapTo(window, shown.topLeft()), shown.size());
        if (auto* group = qobject_cast<QGroupBox*>(w))
            area.setHeight(group->fontMetrics().height());  // the title's line
        area = QRect(area.topLeft() * scale, area.size() * scale);
        const QPalette::ColorGroup state =
            w->window()->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
        const QColor ink = w->palette().color(state, w->foregroundRole());
        const QColor paper = GroundOf(image, area);
        const double ratio = Contrast(ink, paper);
        if (ratio < 4.5)
            failures << QStringLiteral("%1: %2 %3 \"%4\" %5 on %6 (%7)")
                            .arg(where, QString::fromUtf8(w->metaObject()->className()),
                                 w->objectName(), text.left(20), ink.name(), paper.name())
                            .arg(ratio, 0, 'f', 2);
    }
    return failures;
}

void Save(QWidget* window, const QString& name) {
    const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

}  // namespace

class DarkPaletteTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CProgramOnLog> m_program;
    CProgramOnLog& P() const { return *m_program; }

    void UsePalette(const QString& palette) {
        QApplication::setPalette(palette == "dark" ? DarkPalette()
                                                   : QApplication::style()->standardPalette());
    }

    // One dialog of each kind, as the program makes them, shown over the main window.
    std::vector<std::pair<QString, std::function<std::unique_ptr<QDialog>()>>> Dialogs() {
        CKorvaneDoc& doc = P().Doc();
        QWidget* frame = P().Frame();
        m_welcome.callSign = "JA1ABC";
        m_welcome.dataSource = CWelcomeModel::DefaultConnectString("korvane/ログ");
        m_password.dataSource = "ODBC;Driver={PostgreSQL Unicode};Server=127.0.0.1;UID=ja1abc;";
        m_password.user = "ja1abc";
        m_password.failure = "FATAL:  password authentication failed";
        m_dataSource.dataSources = {{"My Log", "SQLite3", false}};
        m_dataSource.drivers = {"SQLite3"};
        m_history.text = "JA1ABC/3\r\nJH3XYZ\r\n";
        m_background.type = backgroundTopToBottom;
        m_background.start = ColorComponents(16750899);
        m_background.end = ColorComponents(0xFFFFFF);
        if (!doc.GetDatabase()->HasTable(CCodeSet::kDefaultTable))
            CCodeSet(doc.GetDatabase()).CreateTable(CCodeSet::kDefaultTable);
        m_codeSearch.database = doc.GetDatabase();
        m_codeSearch.callArea = 1;
        m_imports.clear();
        for (int kind = 0; kind < CImportModel::kindCount; ++kind)
            m_imports.push_back(
                std::make_unique<CImportModel>(static_cast<CImportModel::Kind>(kind), doc));
        m_directSql = std::make_unique<CDirectSqlModel>(doc);
        m_search = std::make_unique<CSearchConditionModel>(doc, 0);
        m_export = std::make_unique<CAdifExportModel>(*doc.GetDatabase(), *doc.GetLogSet(),
                                                      doc.Call(), std::vector<long>{1},
                                                      COrvDateTime::Now(), "JA1ABC.adi");
        using D = std::unique_ptr<QDialog>;
        return {
            {"about", [=] { return D(new CAboutDlg(frame)); }},
            {"open-choice",
             [=] { return D(new COpenChoiceDlg({"/home/ja1abc/JA1ABC.krv"}, frame)); }},
            {"welcome", [=, this] { return D(new CWelcomeDlg(m_welcome, frame)); }},
            {"password", [=, this] { return D(new CPasswordDlg(m_password, frame)); }},
            {"data-source", [=, this] { return D(new CDataSourceDlg(m_dataSource, frame)); }},
            {"history-edit", [=, this] { return D(new CHistoryEditDlg(m_history, frame)); }},
            {"background", [=, this] { return D(new CBackgroundDlg(m_background, frame)); }},
            {"code-search", [=, this] { return D(new CCodeSearchDlg(m_codeSearch, frame)); }},
            {"code-import",
             [=, this] { return D(new CCodeImportDlg(*m_imports[CImportModel::codes], frame)); }},
            {"thl-import",
             [=, this] { return D(new CThlImportDlg(*m_imports[CImportModel::hamlog], frame)); }},
            {"thl-text-import",
             [=, this] {
                 return D(new CThlTextImportDlg(*m_imports[CImportModel::hamlogText], frame));
             }},
            {"qso-text-import",
             [=, this] { return D(new CQsoTextImportDlg(*m_imports[CImportModel::text], frame)); }},
            {"adif-import",
             [=, this] { return D(new CAdifImportDlg(*m_imports[CImportModel::adif], frame)); }},
            {"adif-export", [=, this] { return D(new CAdifExportDlg(*m_export, frame)); }},
            {"search-condition",
             [=, this] { return D(new CSearchConditionDlg(*m_search, frame)); }},
            {"direct-sql", [=, this] { return D(new CDirectSqlDlg(*m_directSql, frame)); }},
        };
    }

    CWelcomeModel m_welcome;
    CPasswordModel m_password;
    CDataSourceChoice m_dataSource;
    CHistoryEditModel m_history;
    CBackgroundModel m_background;
    CCodeSearchModel m_codeSearch;
    std::vector<std::unique_ptr<CImportModel>> m_imports;
    std::unique_ptr<CDirectSqlModel> m_directSql;
    std::unique_ptr<CSearchConditionModel> m_search;
    std::unique_ptr<CAdifExportModel> m_export;

private slots:
    void initTestCase() {
        // The style a dark desktop theme usually comes with; its own palette is the light one.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }

    void init() {
        QFETCH(QString, palette);
        UsePalette(palette.section('>', 0, 0));
        m_program = std::make_unique<CProgramOnLog>(std::vector<CQsoRecord>{
            MakeTestQso("JA1XYZ", 1, "CW"), MakeTestQso("JA2AAA", 2, "SSB")});
        QVERIFY(P().Started());
    }
    void cleanup() { m_program.reset(); }

    void theMainWindowReads_data() {
        QTest::addColumn<QString>("palette");
        QTest::newRow("dark") << "dark";
        QTest::newRow("light") << "light";
        // The desktop switches to its dark theme while the program runs.
        QTest::newRow("light, then dark") << "light>dark";
    }
    // The form with the toolkit's background and with a gradient, a QSO being typed and a stored
    // row locked, the two lists with their headers: every text at least 4.5:1 against what it is
    // drawn on, and the gradient painted where no control lies.
    void theMainWindowReads() {
        QFETCH(QString, palette);
        CMainFrame* frame = P().Frame();
        const QString later = palette.section('>', 1);
        palette.replace('>', '-');
        P().Field("Call")->setFocus();
        QTest::keyClicks(P().Field("Call"), "JA3ZZZ");
        QStringList failures = Unreadable(frame, palette + " standard");
        Save(frame, "main-" + palette);

        P().Doc().SetBackground(backgroundTopToBottom, 16750899, 0xFFFFFF);
        P().Doc().UpdateAllViews(nullptr, HintRepaint, 0);
        // The form took its colours with the gradient: a theme that changes afterwards must
        // not leave them behind.
        if (!later.isEmpty()) UsePalette(later);
        failures << Unreadable(frame, palette + " gradient");
        // Where no control lies, the form shows its own painting, not the palette's window.
        QWidget* form = P().Form();
        const QImage painted = form->grab().toImage();
        // A point of the form no control covers, from its bottom right.
        QPoint corner(-1, -1);
        for (int y = form->height() - 2; y > 0 && corner.x() < 0; --y)
            for (int x = form->width() - 2; x > 0 && corner.x() < 0; x -= 4)
                if (form->childAt(x, y) == nullptr) corner = QPoint(x, y);
        QVERIFY(corner.x() >= 0);
        const std::vector<CBackgroundFill> fills = BackgroundFills(
            backgroundTopToBottom, 16750899, 0xFFFFFF, form->width(), form->height());
        QColor expected;
        for (const CBackgroundFill& fill : fills)
            if (!fill.IsEmpty() && corner.y() >= fill.top && corner.y() < fill.bottom)
                expected = ToQColorForTest(fill.color);
        const qreal scale = painted.devicePixelRatio();
        QCOMPARE(painted.pixelColor(corner * scale), expected);
        Save(frame, "main-gradient-" + palette);

        // A stored row: its fields locked in their own look.
        P().Doc().MoveTo(1);
        QTRY_VERIFY(P().Field("Call")->isReadOnly());
        failures << Unreadable(frame, palette + " locked");
        Save(frame, "main-locked-" + palette);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    }

    void everyDialogReads_data() {
        QTest::addColumn<QString>("palette");
        QTest::newRow("dark") << "dark";
        QTest::newRow("light") << "light";
    }
    // Every dialog of the program and a message box, shown over the main window.
    void everyDialogReads() {
        QFETCH(QString, palette);
        QStringList failures;
        for (const auto& [name, make] : Dialogs()) {
            // A dialog that stops on a question of its own while it is made fails, closed.
            bool stopped = false;
            QTimer guard;
            guard.setSingleShot(true);
            connect(&guard, &QTimer::timeout, [&stopped] {
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    stopped = true;
                    modal->close();
                }
            });
            guard.start(kDialogDeadlineMs);
            std::unique_ptr<QDialog> dialog = make();
            guard.stop();
            QVERIFY2(!stopped, qPrintable(name));
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            failures << Unreadable(dialog.get(), name + " " + palette);
            Save(dialog.get(), name + "-" + palette);
        }
        QStringList box;
        bool checked = false;
        WhenShown<QMessageBox>([&](QMessageBox* message) {
            checked = true;
            box = Unreadable(message, "message " + palette);
            Save(message, "message-" + palette);
            message->accept();
        });
        P().Ui().MessageBox("保存しますか？", mb::YESNO | mb::ICONQUESTION);
        QVERIFY(checked);
        failures << box;
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    }

public:
    static QColor ToQColorForTest(const CRgb& rgb) { return {rgb.red, rgb.green, rgb.blue}; }
};

QTEST_MAIN(DarkPaletteTest)
#include "DarkPaletteTest.moc"
