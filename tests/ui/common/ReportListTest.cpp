/*
 * Checks a table in report style and its cell delegate by the pixels they paint and the sizes they
 * take from the font. The painting tests send one cell through the delegate with PaintCell and
 * compare the image with a blank one, with single pixels, or with the same text drawn by PaintText
 * through plain QPainter calls. Both helpers use the same font and canvas size, so a difference
 * between their images comes from the delegate. The other tests build a list or font of their own
 * and compare it with values worked out from QFontMetrics or written out as constants.
 */
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QtTest>

#include "ui/common/ReportList.h"

namespace {

// The size is in tenths of a point: 90 gives 9 points and 240 gives 24.
QFont TestFont(int tenths) { return ReportListFont("IPAGothic", tenths); }

// One cell painted by the delegate onto white, in the list's font.
QImage PaintCell(const QString& text, const QRect& rect, bool selected) {
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), text);
    const QFont font = TestFont(90);
    QStyleOptionViewItem option;
    option.rect = rect;
    option.font = font;
    option.fontMetrics = QFontMetrics(font);
    // The expected colours are read from the palette's Active group, so the cell gets the state of
    // an enabled, active view.
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    if (selected) option.state |= QStyle::State_Selected;
    // The canvas is 20 pixels larger each way. With cells placed at (10, 10) that leaves a
    // 10-pixel white border in which paint outside the cell would show.
    QImage image(rect.width() + 20, rect.height() + 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    CReportCellDelegate delegate;
    delegate.paint(&painter, option, model.index(0, 0));
    return image;
}

// The text drawn as a list draws it, without a delegate: from the margin, centred upright.
QImage PaintText(const QString& shown, const QRect& rect) {
    const QFont font = TestFont(90);
    QImage image(rect.width() + 20, rect.height() + 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    // A fresh painter draws in black, which need not be the palette's text colour.
    painter.setPen(QPalette().color(QPalette::Active, QPalette::Text));
    painter.drawText(
        rect.adjusted(CReportCellDelegate::kMargin, 0, -CReportCellDelegate::kMargin, 0),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    return image;
}

}  // namespace

class ReportListTest : public QObject {
    Q_OBJECT

private slots:
    void aColumnIsItsCharactersPlusTwoTimesTheWidthOfW_data();
    void aColumnIsItsCharactersPlusTwoTimesTheWidthOfW();
    void missingFaceGivesTheDefaultFont();
    void aSizeOfNothingKeepsTheFaceAtNinePoints();
    void rowsAndTheNarrowestColumnFollowTheFont();
    void theListIsAReportList();
    void aTextThatFitsIsDrawnWhole();
    void aTextWiderThanItsColumnEndsInAnEllipsis();
    void aSelectedCellIsFilledWithTheHighlight();
    void anEmptyCellOfAnUnselectedRowPaintsNothing();
};

void ReportListTest::aColumnIsItsCharactersPlusTwoTimesTheWidthOfW_data() {
    QTest::addColumn<int>("tenths");
    QTest::addColumn<int>("characters");
    QTest::newRow("one letter at 9 points") << 90 << 1;
    QTest::newRow("the Rem columns at 9 points") << 90 << 54;
    // Even an empty column keeps the two spare widths: (0 + 2) * w.
    QTest::newRow("no characters at 9 points") << 90 << 0;
    QTest::newRow("QTH at 24 points") << 240 << 28;
}

void ReportListTest::aColumnIsItsCharactersPlusTwoTimesTheWidthOfW() {
    QFETCH(int, tenths);
    QFETCH(int, characters);
    const QFont font = TestFont(tenths);
    const int w = QFontMetrics(font).horizontalAdvance(QStringLiteral("W"));
    // With a zero width the comparisons below would be 0 against 0 and would prove nothing.
    QVERIFY(w > 0);
    // The same rule is checked in three places: the free function, the list's own method, and the
    // width the header really takes. For 54 characters each must give 56 times the width of W.
    QCOMPARE(ReportColumnWidth(QFontMetrics(font), characters), (characters + 2) * w);

    CReportList list;
    list.SetListFont(font);
    QCOMPARE(list.ColumnPixelWidth(characters), (characters + 2) * w);
    // Rows are not needed for a width, but column 1 must exist before it can be sized, so the
    // model is set first.
    QStandardItemModel model(0, 2);
    list.setModel(&model);
    list.SetColumnCharacters(1, characters);
    QCOMPARE(list.columnWidth(1), (characters + 2) * w);
}

void ReportListTest::missingFaceGivesTheDefaultFont() {
    CReportList list;
    // A null face drops the requested size too: 240 asks for 24 points, yet the result is 9.
    list.SetListFont(nullptr, 240);
    QCOMPARE(list.font().family(), QStringLiteral("ＭＳ ゴシック"));
    QCOMPARE(list.font().pointSizeF(), 9.0);
    // The same list then takes a named face and its size, so the fallback does not stick.
    list.SetListFont("FixedSys", 140);
    QCOMPARE(list.font().family(), QStringLiteral("FixedSys"));
    QCOMPARE(list.font().pointSizeF(), 14.0);
}

void ReportListTest::aSizeOfNothingKeepsTheFaceAtNinePoints() {
    // Unlike a null face, a size of 0 replaces only the size.
    const QFont font = ReportListFont("FixedSys", 0);
    QCOMPARE(font.family(), QStringLiteral("FixedSys"));
    QCOMPARE(font.pointSizeF(), 9.0);
}

void ReportListTest::rowsAndTheNarrowestColumnFollowTheFont() {
    CReportList list;
    // One list goes through both sizes, so the second pass shows that a font change renews the row
    // height and the minimum width.
    for (const int tenths : {90, 240}) {
        list.SetListFont(TestFont(tenths));
        const QFontMetrics metrics(list.font());
        QCOMPARE(list.verticalHeader()->defaultSectionSize(), metrics.height() + 4);
        QCOMPARE(list.horizontalHeader()->minimumSectionSize(),
                 metrics.horizontalAdvance(QLatin1Char('W')));
    }
}

void ReportListTest::theListIsAReportList() {
    CReportList list;
    QCOMPARE(list.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list.selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(list.showGrid());
    QVERIFY(!list.wordWrap());
    QCOMPARE(list.editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(list.verticalHeader()->isHidden());
    QCOMPARE(list.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QVERIFY(!list.horizontalHeader()->sectionsClickable());
    QCOMPARE(list.horizontalHeader()->defaultAlignment(), Qt::AlignLeft | Qt::AlignVCenter);
    QVERIFY(dynamic_cast<CReportCellDelegate*>(list.itemDelegate()) != nullptr);
}

void ReportListTest::aTextThatFitsIsDrawnWhole() {
    const QRect cell(10, 10, 200, 20);
    const QString text = QStringLiteral("JA1ABC");
    QCOMPARE(PaintCell(text, cell, false), PaintText(text, cell));
}

void ReportListTest::aTextWiderThanItsColumnEndsInAnEllipsis() {
    const QRect cell(10, 10, 60, 20);
    const QString text = QString::fromUtf8("東京都千代田区丸の内一丁目");
    const QFontMetrics metrics(TestFont(90));
    // The delegate keeps the margin on both sides, so the text has the cell's 60 pixels less two
    // margins.
    const int room = cell.width() - 2 * CReportCellDelegate::kMargin;
    QVERIFY(metrics.horizontalAdvance(text) > room);
    const QString elided = metrics.elidedText(text, Qt::ElideRight, room);
    // U+2026 is the ellipsis character. This makes sure the expected text really was cut.
    QVERIFY(elided.endsWith(QChar(0x2026)));
    const QImage painted = PaintCell(text, cell, false);
    // QRect::right() is the last column inside, here 10 + 60 - 1 = 69, so the check for spilled
    // pixels begins at column 70.
    QCOMPARE(painted, PaintText(elided, cell));
    // Nothing spills over the column's edge.
    for (int y = 0; y < painted.height(); ++y)
        for (int x = cell.right() + 1; x < painted.width(); ++x)
            QCOMPARE(painted.pixel(x, y), QColor(Qt::white).rgb());
}

void ReportListTest::aSelectedCellIsFilledWithTheHighlight() {
    const QRect cell(10, 10, 80, 20);
    // With no text, the corner pixels can show only the fill.
    const QImage painted = PaintCell(QString(), cell, true);
    QCOMPARE(painted.pixel(cell.topLeft()),
             QPalette().color(QPalette::Active, QPalette::Highlight).rgb());
    QCOMPARE(painted.pixel(cell.bottomRight()),
             QPalette().color(QPalette::Active, QPalette::Highlight).rgb());
    QCOMPARE(painted.pixel(cell.right() + 1, cell.top()), QColor(Qt::white).rgb());
}

void ReportListTest::anEmptyCellOfAnUnselectedRowPaintsNothing() {
    const QRect cell(10, 10, 80, 20);
    QImage blank(cell.width() + 20, cell.height() + 20, QImage::Format_RGB32);
    blank.fill(Qt::white);
    // The whole image is compared, so a stray fill, frame or line anywhere would fail.
    QCOMPARE(PaintCell(QString(), cell, false), blank);
}

QTEST_MAIN(ReportListTest)
#include "ReportListTest.moc"
