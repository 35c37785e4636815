#include "ui/views/SearchConditionDlg.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

#include "document/SearchConditionModel.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/FileChooser.h"
#include "ui/common/QtUiServices.h"

CSearchConditionDlg::CSearchConditionDlg(CSearchConditionModel& model, QWidget* parent)
    : QDialog(parent),
      m_model(model),
      m_caption(new QLineEdit(this)),
      m_capture(new QCheckBox(QStringLiteral("取り込み"), this)),
      m_autoSearch(new QCheckBox(QStringLiteral("自動検索"), this)),
      m_sound(new QLineEdit(this)),
      m_browse(new QPushButton(QStringLiteral("参照"), this)),
      m_sql(new QPlainTextEdit(this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this)) {
    setWindowTitle(QStringLiteral("検索条件"));
    setFont(DialogFont("MS Pｺﾞｼｯｸ", 9));
    const CDialogUnits du(font());
    setFixedSize(du.Size(300, 200));

    // Made after the controls they frame (the members), so put beneath them.
    auto* titleGroup = new QGroupBox(QStringLiteral("ﾀｲﾄﾙ"), this);
    du.Place(titleGroup, 7, 3, 160, 31);
    auto* optionGroup = new QGroupBox(QStringLiteral("ｵﾌﾟｼｮﾝ"), this);
    du.Place(optionGroup, 173, 3, 120, 31);
    auto* soundGroup = new QGroupBox(QStringLiteral("ﾋｯﾄ時の音声"), this);
    du.Place(soundGroup, 7, 38, 286, 31);
    for (QGroupBox* group : {titleGroup, optionGroup, soundGroup}) group->lower();

    m_caption->setObjectName(QStringLiteral("caption"));
    du.Place(m_caption, 14, 15, 146, 13);
    m_capture->setObjectName(QStringLiteral("capture"));
    du.Place(m_capture, 181, 17, 50, 10);
    m_autoSearch->setObjectName(QStringLiteral("autoSearch"));
    du.Place(m_autoSearch, 236, 17, 50, 10);
    m_sound->setObjectName(QStringLiteral("sound"));
    du.Place(m_sound, 14, 50, 236, 13);
    m_browse->setObjectName(QStringLiteral("browse"));
    m_browse->setAutoDefault(false);
    du.Place(m_browse, 254, 50, 32, 13);

    auto* sqlLabel = new QLabel(QStringLiteral("SQL文"), this);
    du.Place(sqlLabel, 7, 73, 60, 9);
    m_sql->setObjectName(QStringLiteral("sql"));
    m_sql->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_sql->setTabChangesFocus(true);
    du.Place(m_sql, 7, 83, 286, 91);
    sqlLabel->setBuddy(m_sql);
    MapWindowsFace(QString::fromStdString(model.sqlFontFace));
    QFont sqlFont(QString::fromStdString(model.sqlFontFace));
    sqlFont.setPointSizeF(model.sqlFontSize / 10.0);
    sqlFont.setStyleHint(QFont::TypeWriter);
    m_sql->setFont(sqlFont);
    m_sql->installEventFilter(this);

    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->setDefault(true);
    du.Place(m_ok, 189, 180, 50, 14);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    du.Place(cancel, 243, 180, 50, 14);

    connect(m_browse, &QPushButton::clicked, this, &CSearchConditionDlg::Browse);
    connect(m_ok, &QPushButton::clicked, this, &CSearchConditionDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CSearchConditionDlg::reject);

    m_caption->setText(QString::fromStdString(model.caption));
    m_capture->setChecked(model.capture != 0);
    m_autoSearch->setChecked(model.autoSearch != 0);
    m_sound->setText(QString::fromStdString(model.sound));
    m_sql->setPlainText(QString::fromStdString(model.sql));
    m_caption->setFocus();
}

bool CSearchConditionDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_sql && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (mods == Qt::NoModifier) {
                m_ok->click();
                return true;
            }
            if (mods == Qt::ControlModifier) {
                m_sql->insertPlainText(QStringLiteral("\n"));
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CSearchConditionDlg::Browse() {
    // What the operator typed so far decides where the chooser starts.
    m_model.sound = m_sound->text().toStdString();
    const FileDialogRequest request = m_model.SoundRequest();
    QStringList filters;
    for (const std::string& filter : request.filters) filters << QString::fromStdString(filter);
    CFileChooser chooser(this, QStringLiteral("開く"), QString::fromStdString(request.initialPath),
                         filters.join(QStringLiteral(";;")));
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::ExistingFile);
    const std::optional<QString> chosen = chooser.Choose();
    if (!chosen) return;
    m_sound->setText(*chosen);
    m_model.TakeSound(chosen->toStdString());
}

void CSearchConditionDlg::accept() {
    m_model.caption = m_caption->text().toStdString();
    m_model.capture = m_capture->isChecked() ? 1 : 0;
    m_model.autoSearch = m_autoSearch->isChecked() ? 1 : 0;
    m_model.sound = m_sound->text().toStdString();
    m_model.sql = m_sql->toPlainText().toStdString();
    QDialog::accept();
}

void RegisterSearchConditionDialog(CQtUiServices& ui) {
    ui.RegisterDialog<CSearchConditionModel>([](CSearchConditionModel& model, QWidget* parent) {
        CSearchConditionDlg dialog(model, parent);
        return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
}
