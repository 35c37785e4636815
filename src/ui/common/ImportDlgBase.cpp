#include "ui/common/ImportDlgBase.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <exception>

#include "import/ImportStartPath.h"
#include "import/ImportTarget.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/Database.h"
#include "toolkit/docview/Messages.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/FileChooser.h"
#include "ui/common/ReportList.h"
#include "util/Exception.h"

CImportDlgBase::CImportDlgBase(CDatabase* database, QWidget* parent)
    : QDialog(parent),
      m_database(database),
      m_list(new CReportList(this)),
      m_progress(new QProgressBar(this)),
      m_examined(new QLabel(QStringLiteral("0"), this)),
      m_imported(new QLabel(QStringLiteral("0"), this)),
      m_abortButton(new QPushButton(QStringLiteral("中断"), this)),
      m_done(new QPushButton(QStringLiteral("完了"), this)),
      m_cancel(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this)) {
    m_list->setObjectName(QStringLiteral("list"));
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setTextVisible(false);
    SetProgressRange(0);
    m_examined->setObjectName(QStringLiteral("examined"));
    m_examined->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_imported->setObjectName(QStringLiteral("imported"));
    m_abortButton->setObjectName(QStringLiteral("abort"));
    m_abortButton->setAutoDefault(false);
    m_done->setObjectName(QStringLiteral("done"));
    m_done->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setAutoDefault(false);
    connect(m_abortButton, &QPushButton::clicked, this, &CImportDlgBase::Abort);
    connect(m_done, &QPushButton::clicked, this, &CImportDlgBase::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CImportDlgBase::reject);
}

CImportDlgBase::~CImportDlgBase() = default;

void CImportDlgBase::EnableImportControls(ImportState state) {
    const bool importing = state == ImportState::importing;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == m_cancel || child->isWindow()) continue;
        const bool runControl = child == m_progress || child == m_examined || child == m_imported ||
                                child == m_abortButton;
        child->setEnabled(runControl ? importing : !importing);
    }
}

void CImportDlgBase::PlaceCountersAndEndButtons(const CDialogUnits& units, int progressX,
                                                int progressWidth) {
    units.Place(m_progress, progressX, 238, progressWidth, 12);
    units.Place(m_examined, 172, 238, 23, 12);
    auto* slash = new QLabel(QStringLiteral("/"), this);
    slash->setAlignment(Qt::AlignCenter);
    units.Place(slash, 196, 238, 8, 12);
    units.Place(m_imported, 205, 238, 23, 12);
    // A file of a million rows counts to seven digits: the counters take what they need from
    // the bar beside them, the right one keeping its right edge.
    const int needed = m_examined->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) +
                       2 * m_examined->margin() + 2;
    const int grow = needed - m_imported->width();
    if (grow > 0) {
        m_imported->setGeometry(m_imported->x() - grow, m_imported->y(), needed,
                                m_imported->height());
        slash->move(slash->x() - grow, slash->y());
        m_examined->setGeometry(m_examined->x() - 2 * grow, m_examined->y(), needed,
                                m_examined->height());
        m_progress->resize(m_progress->width() - 2 * grow, m_progress->height());
    }
    units.Place(m_done, 7, 264, 106, 14);
    units.Place(m_cancel, 117, 264, 111, 14);
}

void CImportDlgBase::SetProgressRange(int rows) {
    // A range of nothing would show the bar as busy for ever.
    m_progress->setRange(0, std::max(rows, 1));
    m_progress->setValue(0);
}

void CImportDlgBase::Abort() {
    if (OrvMessageBox(mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON1, "%s", kAbortQuestion) == IDYES)
        m_abort = true;
}

void CImportDlgBase::reject() {
    if (m_importing) {
        // Quitting closes every window first: the run stops at its next row, without a
        // question, and the dialog goes as cancelled so that the program can end.
        if (m_quitting) {
            m_abort = true;
            QDialog::reject();
            return;
        }
        Abort();
        return;
    }
    QDialog::reject();
}

void CImportDlgBase::ShowProgress(const CImportProgress& progress) {
    // A long step of a row reports the same row again.
    if (m_rowsReached == 0 || progress.index != m_shown.index) ++m_rowsReached;
    m_shown = progress;
    // Painting the counters and the bar for every row took most of an import's time; fifty
    // times a second is as often as the eye needs.
    if (!m_sinceShown.isValid() || m_sinceShown.elapsed() >= kShowEveryMs) {
        m_sinceShown.start();
        ShowCounters();
    }
    // The rows go in on the window's own thread: between two rows the window takes what waits
    // for it, such as the clicks on 中断 and ｷｬﾝｾﾙ that set the abort flag.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (m_quitting) m_abort = true;
}

void CImportDlgBase::ShowCounters(bool finished) {
    // Before its work a row is not yet examined; a run that went to its end examined the last.
    const int examined = finished ? m_rowsReached : std::max(0, m_rowsReached - 1);
    m_examined->setText(QString::number(examined));
    m_imported->setText(QString::number(m_shown.imported));
    m_progress->setValue(m_shown.index);
}

bool CImportDlgBase::eventFilter(QObject* watched, QEvent* event) {
    // Installed on the application during a run: the program asked to quit (the session ending,
    // a quit from elsewhere) is noted, and the run stops before its next row.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) m_quitting = true;
    return QDialog::eventFilter(watched, event);
}

void CImportDlgBase::RestartTransaction() {
    // Only the document's transaction is there to undo: without transaction support every row
    // added stays, and the abort only stopped the loop.
    if (!m_database || !m_database->CanTransact() || !m_database->InTransaction()) return;
    try {
        m_database->Rollback();
        m_database->BeginTransOnFirstWrite();
    } catch (const CException& e) {
        OrvMessage("%s", DbErrorWithCause(e));
    }
}

CImportDlgBase::ImportEnd CImportDlgBase::RunImport(const ImportWork& work) {
    m_examined->setText(QStringLiteral("0"));
    m_imported->setText(QStringLiteral("0"));
    m_abort = false;
    m_quitting = false;
    m_importing = true;
    EnableImportControls(ImportState::importing);
    m_abortButton->setFocus();

    m_shown = CImportProgress();
    m_rowsReached = 0;
    m_sinceShown.invalidate();
    QCoreApplication::instance()->installEventFilter(this);
    const CImportRun::ProgressFn progress = [this](const CImportProgress& p) { ShowProgress(p); };
    ImportEnd end = ImportEnd::done;
    try {
        const int added = work(progress, &m_abort);
        if (m_abort) end = m_quitting ? ImportEnd::quit : ImportEnd::aborted;
        ShowCounters(end == ImportEnd::done);
        m_imported->setText(QString::number(added));
        // Progress is shown before each row: a run that went to the end fills the bar.
        if (end == ImportEnd::done) m_progress->setValue(m_progress->maximum());
    } catch (const CException& e) {
        ShowCounters();
        OrvMessage("%s", DbErrorWithCause(e));
        end = ImportEnd::failed;
    } catch (const std::bad_alloc&) {
        ShowCounters();
        OrvMessage("%s", CMemoryException().ErrorMessage());
        end = ImportEnd::failed;
    }
    QCoreApplication::instance()->removeEventFilter(this);
    if (end == ImportEnd::aborted || end == ImportEnd::quit) RestartTransaction();

    EnableImportControls(ImportState::idle);
    m_importing = false;
    if (end == ImportEnd::quit) QDialog::reject();
    return end;
}

QString CImportDlgBase::FileDialogFilters(const QString& filters) {
    const QStringList parts = filters.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        // A file system that tells case apart would hide "code.txt" from "*.TXT".
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            patterns << pattern;
            if (pattern.toLower() != pattern) patterns << pattern.toLower();
        }
        out << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

std::optional<QString> CImportDlgBase::ChooseImportFile(const QString& startPath,
                                                        const QString& defaultSuffix,
                                                        const QString& filters) {
    CFileChooser chooser(this, QString(), startPath, FileDialogFilters(filters));
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setDefaultSuffix(defaultSuffix);
    return chooser.Choose();
}

std::optional<QString> CImportDlgBase::ChooseImportFileNear(const QString& named,
                                                            const QString& defaultSuffix,
                                                            const QString& filters) {
    return ChooseImportFile(QString::fromStdString(ImportStartPath(named.toStdString(),
                                                                   QDir::homePath().toStdString())),
                            defaultSuffix, filters);
}

bool CImportDlgBase::MayImportInto(CDatabase& database, const std::string& table,
                                   const std::string& logTable, bool replaces) {
    try {
        const CImportTarget target = CImportTarget::Examine(database, table, logTable, replaces);
        if (target.refusal) {
            OrvMessage("%s", *target.refusal);
            return false;
        }
        return !target.question || OrvMessageBox(mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2,
                                                 "%s", *target.question) == IDYES;
    } catch (const CException& e) {
        OrvMessage("%s", DbErrorWithCause(e));
        return false;
    }
}
