#include "ui/contest/ContestDlgs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/ContestSession.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/QtUiServices.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QLineEdit* edit) { return edit->text().trimmed().toStdString(); }

QLineEdit* NewEdit(QWidget* parent, const char* name, const std::string& text) {
    auto* edit = new QLineEdit(Q(text), parent);
    edit->setObjectName(QString::fromUtf8(name));
    return edit;
}

QDialogButtonBox* NewButtons(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(dialog);
    auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto* cancel = buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

CContestStartDlg::CContestStartDlg(CContestStartModel& model, QWidget* parent)
    : QDialog(parent),
      m_model(model),
      m_contest(new QComboBox(this)),
      m_note(new QLabel(this)),
      m_start(NewEdit(this, "start", model.start)),
      m_end(NewEdit(this, "end", model.end)),
      m_call(NewEdit(this, "call", {})),
      m_myNumber(NewEdit(this, "myNumber", {})),
      m_category(NewEdit(this, "category", {})) {
    setWindowTitle(QStringLiteral("ｺﾝﾃｽﾄの開始"));
    setFont(DialogFont("MS Pｺﾞｼｯｸ", 9));
    auto* layout = new QVBoxLayout(this);
    if (!model.brokenDefinitions.empty()) {
        QStringList broken;
        for (const auto& message : model.brokenDefinitions) broken << Q(message);
        auto* label = new QLabel(broken.join(QLatin1Char('\n')), this);
        label->setObjectName(QStringLiteral("broken"));
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    m_contest->setObjectName(QStringLiteral("contest"));
    for (const auto& def : model.definitions) m_contest->addItem(Q(def.name));
    m_note->setObjectName(QStringLiteral("note"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("ｺﾝﾃｽﾄ(&C)"), m_contest);
    form->addRow(QString(), m_note);
    form->addRow(QStringLiteral("開始日時(&S)"), m_start);
    form->addRow(QStringLiteral("終了日時(&E)"), m_end);
    form->addRow(QStringLiteral("自局のｺｰﾙｻｲﾝ(&A)"), m_call);
    form->addRow(QStringLiteral("自局のﾅﾝﾊﾞｰ(&N)"), m_myNumber);
    form->addRow(QStringLiteral("参加部門ｺｰﾄﾞ(&K)"), m_category);
    m_start->setPlaceholderText(QStringLiteral("2027-04-24 21:00"));
    m_end->setPlaceholderText(QStringLiteral("2027-04-25 21:00"));
    m_myNumber->setToolTip(QStringLiteral("RST の後に送るﾅﾝﾊﾞｰ (ｼﾘｱﾙﾅﾝﾊﾞｰは自動で付きます)"));
    layout->addLayout(form);
    layout->addWidget(NewButtons(this));
    const CDialogUnits du(font());
    setMinimumWidth(du.X(240));
    connect(m_contest, &QComboBox::currentIndexChanged, this, [this](int index) {
        TakeEntrant();
        ShowContest(index);
    });
    const int chosen = model.chosen >= 0 && model.chosen < m_contest->count() ? model.chosen : 0;
    m_contest->setCurrentIndex(chosen);
    ShowContest(chosen);
}

void CContestStartDlg::ShowContest(int index) {
    m_shown = index;
    if (index < 0 || index >= static_cast<int>(m_model.definitions.size()) ||
        index >= static_cast<int>(m_model.entrants.size()))
        return;
    // A sentence a line: a wrapped label would not tell the layout its height.
    QString note = Q(m_model.definitions[static_cast<std::size_t>(index)].note);
    note.replace(QStringLiteral("。"), QStringLiteral("。\n"));
    m_note->setText(note.trimmed());
    const CContestEntrant& entrant = m_model.entrants[static_cast<std::size_t>(index)];
    m_call->setText(Q(entrant.callsign));
    m_myNumber->setText(Q(entrant.myNumber));
    m_category->setText(Q(entrant.categoryCode));
    // A note of more lines than the last one makes the dialog taller at once.
    if (layout()) layout()->activate();
}

void CContestStartDlg::TakeEntrant() {
    if (m_shown < 0 || m_shown >= static_cast<int>(m_model.entrants.size())) return;
    CContestEntrant& entrant = m_model.entrants[static_cast<std::size_t>(m_shown)];
    entrant.callsign = S(m_call);
    entrant.myNumber = S(m_myNumber);
    entrant.categoryCode = S(m_category);
}

void CContestStartDlg::accept() {
    TakeEntrant();
    m_model.chosen = m_contest->currentIndex();
    m_model.start = S(m_start);
    m_model.end = S(m_end);
    QDialog::accept();
}

CContestEntrantDlg::CContestEntrantDlg(CContestEntrantModel& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
    setWindowTitle(QStringLiteral("参加者情報 - ") + Q(model.contestName));
    setFont(DialogFont("MS Pｺﾞｼｯｸ", 9));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    struct Row {
        const char* caption;
        const char* name;
        std::string CContestEntrant::*field;
    };
    const Row rows[] = {
        {"ｺｰﾙｻｲﾝ", "call", &CContestEntrant::callsign},
        {"参加部門ｺｰﾄﾞ", "categoryCode", &CContestEntrant::categoryCode},
        {"参加部門名", "categoryName", &CContestEntrant::categoryName},
        {"氏名", "name", &CContestEntrant::name},
        {"住所", "address", &CContestEntrant::address},
        {"電話番号", "tel", &CContestEntrant::tel},
        {"ﾒｰﾙｱﾄﾞﾚｽ", "email", &CContestEntrant::email},
        {"無線従事者資格", "licenseClass", &CContestEntrant::licenseClass},
        {"空中線電力 (W)", "power", &CContestEntrant::power},
        {"電力の種類", "powerType", &CContestEntrant::powerType},
        {"運用地", "opPlace", &CContestEntrant::opPlace},
        {"電源", "powerSupply", &CContestEntrant::powerSupply},
        {"使用した設備", "equipment", &CContestEntrant::equipment},
        {"意見", "comments", &CContestEntrant::comments},
        {"登録ｸﾗﾌﾞ番号", "clubNumber", &CContestEntrant::clubNumber},
        {"署名", "signature", &CContestEntrant::signature},
        {"日付", "signDate", &CContestEntrant::signDate},
        {"Cabrillo 運用者部門", "cabrilloOperator", &CContestEntrant::cabrilloOperator},
        {"Cabrillo ﾊﾞﾝﾄﾞ部門", "cabrilloBand", &CContestEntrant::cabrilloBand},
        {"Cabrillo ﾓｰﾄﾞ部門", "cabrilloMode", &CContestEntrant::cabrilloMode},
        {"Cabrillo 電力部門", "cabrilloPower", &CContestEntrant::cabrilloPower},
    };
    for (const Row& row : rows) {
        QLineEdit* edit = NewEdit(this, row.name, model.entrant.*row.field);
        form->addRow(QString::fromUtf8(row.caption), edit);
        m_fields.emplace_back(row.field, edit);
    }
    m_fdCoefficient = NewEdit(this, "fdCoefficient", std::to_string(model.entrant.fdCoefficient));
    form->addRow(QStringLiteral("FD 係数"), m_fdCoefficient);
    layout->addLayout(form);
    layout->addWidget(NewButtons(this));
    const CDialogUnits du(font());
    setMinimumWidth(du.X(260));
}

void CContestEntrantDlg::accept() {
    for (const auto& [field, edit] : m_fields) m_model.entrant.*field = S(edit);
    bool ok = false;
    const int coefficient = m_fdCoefficient->text().trimmed().toInt(&ok);
    m_model.entrant.fdCoefficient = ok && coefficient > 0 ? coefficient : 1;
    QDialog::accept();
}

void RegisterContestDialogs(CQtUiServices& ui) {
    ui.RegisterDialog<CContestStartModel>([](CContestStartModel& model, QWidget* parent) {
        CContestStartDlg dialog(model, parent);
        return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
    ui.RegisterDialog<CContestEntrantModel>([](CContestEntrantModel& model, QWidget* parent) {
        CContestEntrantDlg dialog(model, parent);
        return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
}
