#include "ui/contest/ContestPane.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QTableWidget>
#include <QVBoxLayout>

#include "document/ContestSession.h"
#include "document/KorvaneDoc.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CContestPane::CContestPane(CKorvaneDoc& document, QWidget* parent)
    : QWidget(parent),
      m_doc(document),
      m_title(new QLabel(this)),
      m_check(new QLabel(this)),
      m_sent(new QLabel(this)),
      m_total(new QLabel(this)),
      m_bands(new QTableWidget(0, 4, this)) {
    setObjectName(QStringLiteral("ContestPane"));
    m_title->setObjectName(QStringLiteral("contestTitle"));
    m_check->setObjectName(QStringLiteral("contestCheck"));
    m_sent->setObjectName(QStringLiteral("contestSent"));
    m_total->setObjectName(QStringLiteral("contestTotal"));
    m_bands->setObjectName(QStringLiteral("contestBands"));
    QFont big = m_check->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.5);
    m_check->setFont(big);
    m_bands->setHorizontalHeaderLabels({QStringLiteral("ﾊﾞﾝﾄﾞ"), QStringLiteral("QSO"),
                                        QStringLiteral("得点"), QStringLiteral("ﾏﾙﾁ")});
    m_bands->verticalHeader()->hide();
    m_bands->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_bands->setFocusPolicy(Qt::NoFocus);
    m_bands->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_check);
    layout->addWidget(m_sent);
    layout->addWidget(m_total);
    layout->addWidget(m_bands, 1);
    m_doc.AddView(this);
    Bind();
}

CContestPane::~CContestPane() {
    if (CContestSession* contest = m_doc.Contest()) contest->SetListener({});
    m_doc.RemoveView(this);
}

void CContestPane::OnUpdate(IView*, int hint, long) {
    if (hint == HintContestMode) Bind();
}

void CContestPane::Bind() {
    CContestSession* contest = m_doc.Contest();
    if (contest) contest->SetListener([this] { Refresh(); });
    m_rowsShownFor = static_cast<std::size_t>(-1);
    Refresh();
    if (auto* dock = qobject_cast<QDockWidget*>(parentWidget())) dock->setVisible(contest);
}

void CContestPane::Refresh() {
    const CContestSession* contest = m_doc.Contest();
    if (!contest) {
        m_title->clear();
        m_check->clear();
        m_sent->clear();
        m_total->clear();
        m_bands->setRowCount(0);
        return;
    }
    const CContestLog& log = contest->Log();
    m_title->setText(Q(contest->Definition().name));
    const CCallAnswer& answer = contest->LastAnswer();
    QStringList check;
    if (answer.dupe) check << QStringLiteral("DUPE 重複");
    if (answer.newMultiplier == true)
        check << QStringLiteral("NEW MULTI %1").arg(Q(answer.multiplier));
    m_check->setText(check.join(QStringLiteral("  ")));
    m_check->setStyleSheet(answer.dupe ? QStringLiteral("color: #c00000;")
                                       : QStringLiteral("color: #006000;"));
    m_sent->setText(QStringLiteral("送信ﾅﾝﾊﾞｰ: %1").arg(Q(contest->NextSentNumber())));
    m_total->setText(QStringLiteral("QSO %1  得点 %2  ﾏﾙﾁ %3  総得点 %4")
                         .arg(log.QsoCount())
                         .arg(log.TotalPoints())
                         .arg(log.TotalMultipliers())
                         .arg(log.Score()));
    // The band rows change only with a save, not with typing.
    if (m_rowsShownFor == log.Qsos().size()) return;
    m_rowsShownFor = log.Qsos().size();
    const auto bands = log.Bands();
    m_bands->setRowCount(static_cast<int>(bands.size()));
    for (int row = 0; row < static_cast<int>(bands.size()); ++row) {
        const CBandScore& band = bands[static_cast<std::size_t>(row)];
        const QString cells[] = {Q(band.band), QString::number(band.qsos),
                                 QString::number(band.points), QString::number(band.multipliers)};
        for (int column = 0; column < 4; ++column)
            m_bands->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
}

QDockWidget* AttachContestPane(QMainWindow& window, CKorvaneDoc& document) {
    auto* dock = new QDockWidget(QStringLiteral("ｺﾝﾃｽﾄ"), &window);
    dock->setObjectName(QStringLiteral("ContestDock"));
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    dock->setWidget(new CContestPane(document, dock));
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    dock->setVisible(document.Contest() != nullptr);
    return dock;
}
