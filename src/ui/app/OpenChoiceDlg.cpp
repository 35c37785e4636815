#include "ui/app/OpenChoiceDlg.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "document/DialogModels.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/QtUiServices.h"

COpenChoiceDlg::COpenChoiceDlg(const std::vector<std::string>& recentFiles, QWidget* parent)
    : QDialog(parent), m_choices(new QButtonGroup(this)) {
    setWindowTitle(QStringLiteral("Korvane 開くﾌｧｲﾙを選んでください"));
    setFont(DialogFont("MS Pｺﾞｼｯｸ", 9));
    const CDialogUnits du(font());
    setFixedSize(du.Size(226, 173));

    du.Place(new QGroupBox(QStringLiteral("最近使ったﾌｧｲﾙ"), this), 7, 5, 212, 80);
    du.Place(new QGroupBox(QStringLiteral("新しいﾌｧｲﾙ"), this), 7, 91, 212, 52);

    auto addChoice = [&](int choice, const QString& text, int y) {
        auto* button = new QRadioButton(text, this);
        button->setObjectName(QStringLiteral("choice%1").arg(choice));
        du.Place(button, 14, y, 198, 12);
        m_choices->addButton(button, choice);
        return button;
    };
    for (int k = 0; k < kRecentFiles; ++k) {
        const std::string path =
            static_cast<std::size_t>(k) < recentFiles.size() ? recentFiles[k] : std::string();
        QRadioButton* button =
            addChoice(ChoiceRecentFile1 + k, QString::fromStdString(path), 18 + 16 * k);
        // The whole path, also where the button is too narrow to show it.
        button->setToolTip(button->text());
        button->setEnabled(!path.empty());
    }
    addChoice(ChoiceOpenFile, QStringLiteral("開くﾌｧｲﾙを選択"), 104);
    addChoice(ChoiceNewFile, QStringLiteral("新規にﾌｧｲﾙを作成"), 123);

    const bool haveRecent = !recentFiles.empty() && !recentFiles.front().empty();
    m_choices->button(haveRecent ? ChoiceRecentFile1 : ChoiceNewFile)->setChecked(true);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    du.Place(ok, 115, 152, 50, 14);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    du.Place(cancel, 169, 152, 50, 14);
    connect(ok, &QPushButton::clicked, this, &COpenChoiceDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void COpenChoiceDlg::accept() {
    m_choice = m_choices->checkedId();
    QDialog::accept();
}

void RegisterOpenChoiceDialog(CQtUiServices& ui) {
    ui.RegisterDialog<COpenChoiceModel>([](COpenChoiceModel& chooser, QWidget* parent) {
        COpenChoiceDlg dialog({chooser.recentFiles.begin(), chooser.recentFiles.end()}, parent);
        if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
        chooser.choice = dialog.Choice();
        return IDOK;
    });
}
