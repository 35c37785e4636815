#include "ui/common/QtUiServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSoundEffect>
#include <QStringList>
#include <QUrl>
#include <cmath>
#include <exception>
#include <thread>
#include <vector>

#include "toolkit/db/DataSourceChoice.h"
#include "ui/common/DataSourceDlg.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/FileChooser.h"
#include "ui/common/PaintReport.h"

namespace {

const char* const kWindowTitle = "Korvane";

QMessageBox::Icon IconOf(unsigned type) {
    switch (type & mb::ICON_MASK) {
        case mb::ICONSTOP:
            return QMessageBox::Critical;
        case mb::ICONQUESTION:
            return QMessageBox::Question;
        case mb::ICONEXCLAMATION:
            return QMessageBox::Warning;
        case mb::ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

struct Choice {
    QMessageBox::StandardButton button;
    int answer;
};

// The buttons of a type in the order the operator reads them, and the answer Escape gives
// (the way out that changes nothing: Cancel where there is one, else No, else OK). A button
// combination the program does not use shows OK alone.
std::vector<Choice> ChoicesOf(unsigned type, int& escapeAnswer) {
    switch (type & mb::BUTTON_MASK) {
        case mb::OKCANCEL:
            escapeAnswer = IDCANCEL;
            return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        case mb::YESNO:
            escapeAnswer = IDNO;
            return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        case mb::YESNOCANCEL:
            escapeAnswer = IDCANCEL;
            return {{QMessageBox::Yes, IDYES},
                    {QMessageBox::No, IDNO},
                    {QMessageBox::Cancel, IDCANCEL}};
        default:
            escapeAnswer = IDOK;
            return {{QMessageBox::Ok, IDOK}};
    }
}

QString FilterText(const FileDialogRequest& request) {
    QStringList filters;
    for (const std::string& filter : request.filters) filters << QString::fromStdString(filter);
    return filters.join(QStringLiteral(";;"));
}

std::optional<std::string> ChosenPath(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

}  // namespace

CQtUiServices::CQtUiServices(QObject* parent) : QObject(parent) {
    RegisterDialog<CFontChoiceModel>([](CFontChoiceModel& choice, QWidget* owner) {
        // A face this machine has only under another name (a Windows face mapped to a local
        // one) is shown as the face it is drawn with, and kept by its own name unless the
        // operator picks another face.
        const QString stored = QString::fromStdString(choice.face);
        MapWindowsFace(stored);
        const QString drawnWith = QFontInfo(QFont(stored)).family();
        QFont current(drawnWith);
        if (choice.size > 0) current.setPointSizeF(choice.size / 10.0);
        bool chosen = false;
        const QFont font =
            QFontDialog::getFont(&chosen, current, owner, QString(),
                                 QFontDialog::ScalableFonts | QFontDialog::NonScalableFonts);
        if (!chosen) return IDCANCEL;
        choice.face = (font.family() == drawnWith && !stored.isEmpty() ? stored : font.family())
                          .toStdString();
        choice.size = static_cast<int>(std::lround(font.pointSizeF() * 10.0));
        return IDOK;
    });
}

void CQtUiServices::SetParentWidget(QWidget* widget) { m_parentWidget = widget; }

QWidget* CQtUiServices::DialogParent() const {
    if (m_parentWidget) return m_parentWidget.data();
    return QApplication::activeWindow();
}

int CQtUiServices::MessageBox(const std::string& text, unsigned type) {
    QMessageBox box(DialogParent());
    box.setWindowTitle(QString::fromLatin1(kWindowTitle));
    box.setIcon(IconOf(type));
    // Messages carry call signs, file names and driver errors, never markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(text));

    int escapeAnswer = IDOK;
    const std::vector<Choice> choices = ChoicesOf(type, escapeAnswer);
    // The same rule as the scripted and silent services, so that Enter answers alike in all.
    const int defaultAnswer = DefaultAnswer(type);
    std::vector<QAbstractButton*> buttons;
    for (const Choice& choice : choices) {
        QPushButton* button = box.addButton(choice.button);
        buttons.push_back(button);
        if (choice.answer == defaultAnswer) box.setDefaultButton(button);
        if (choice.answer == escapeAnswer) box.setEscapeButton(button);
    }

    // Once the box is up, for the benchmarks that answer it from the outside.
    QMetaObject::invokeMethod(
        &box, [] { ReportMessageShown(); }, Qt::QueuedConnection);
    box.exec();

    QAbstractButton* clicked = box.clickedButton();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] == clicked) return choices[i].answer;
    }
    // Closed without a button (the window's close box): the same as Escape.
    return escapeAnswer;
}

std::optional<std::string> CQtUiServices::ChooseOpenFile(const FileDialogRequest& request) {
    CFileChooser chooser(DialogParent(), QString::fromStdString(request.title),
                         QString::fromStdString(request.initialPath), FilterText(request));
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::ExistingFile);
    const std::optional<QString> chosen = chooser.Choose();
    if (!chosen) return std::nullopt;
    return ChosenPath(*chosen);
}

std::optional<std::string> CQtUiServices::ChooseSaveFile(const FileDialogRequest& request) {
    CFileChooser chooser(DialogParent(), QString::fromStdString(request.title),
                         QString::fromStdString(request.initialPath), FilterText(request));
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setFileMode(QFileDialog::AnyFile);
    if (!request.defaultSuffix.empty()) {
        chooser.setDefaultSuffix(QString::fromStdString(request.defaultSuffix));
    }
    const std::optional<QString> chosen = chooser.Choose();
    if (!chosen) return std::nullopt;
    return ChosenPath(*chosen);
}

std::optional<std::string> CQtUiServices::ChooseDataSource() {
    CDataSourceChoice choice;
    choice.ListOdbc();
    CDataSourceDlg dialog(choice, DialogParent());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return choice.ConnectString();
}

void CQtUiServices::RegisterDialog(const QString& name, DialogFactory factory) {
    m_dialogs.insert(name, std::move(factory));
}

int CQtUiServices::ShowDialog(CDialogModel& model) {
    const auto found = m_dialogs.constFind(QString::fromUtf8(model.Name()));
    if (found == m_dialogs.constEnd()) {
        MessageBox(std::string("この画面はまだありません: ") + model.Name(), mb::OK | mb::ICONSTOP);
        return IDCANCEL;
    }
    return (*found)(model, DialogParent());
}

void CQtUiServices::SetStatusText(const std::string& text) {
    emit statusTextChanged(QString::fromStdString(text));
}

void CQtUiServices::PlaySound(const std::string& path) {
    m_lastSound = QString::fromStdString(path);
    emit soundRequested(m_lastSound);
    if (!m_player) m_player = new QSoundEffect(this);
    // One player: a new sound cuts off the one still playing. A file that is missing or cannot
    // be played stays silent, without a message; the search that asked goes on.
    m_player->stop();
    const QFileInfo file(m_lastSound);
    if (m_lastSound.isEmpty() || !file.isFile()) {
        m_player->setSource(QUrl());
        return;
    }
    m_player->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    m_player->play();
}

void CQtUiServices::PostToGui(std::function<void()> work) {
    // Queued on this object, which lives on the GUI thread: safe from any thread, and work
    // posted after the program began to close is dropped with the object.
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

namespace {

// While the program waits for a connection, nothing may close a window under it: the close is
// refused as the window's own question would refuse it, and the operator may close it after.
class CCloseRefusal final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && watched->isWidgetType()) {
            event->ignore();
            return true;
        }
        return false;
    }
};

}  // namespace

void CQtUiServices::RunWhileWaiting(const std::string& text, const std::function<void()>& work) {
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    SetStatusText(text);
    CCloseRefusal refusal;
    qApp->installEventFilter(&refusal);
    // Painting, timers and posted work go on; the operator's keys and clicks wait for the end.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    qApp->removeEventFilter(&refusal);
    worker.join();
    SetStatusText({});
    if (failure) std::rethrow_exception(failure);
}
