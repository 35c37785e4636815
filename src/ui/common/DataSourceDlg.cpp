#include "ui/common/DataSourceDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "toolkit/db/DataSourceChoice.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/FileChooser.h"

CDataSourceDlg::CDataSourceDlg(CDataSourceChoice& choice, QWidget* parent)
    : QDialog(parent),
      m_choice(choice),
      m_sqliteFile(new QRadioButton(QStringLiteral("SQLite ﾃﾞｰﾀﾍﾞｰｽ ﾌｧｲﾙ(&F)"), this)),
      m_file(new QLineEdit(this)),
      m_browse(new QPushButton(QStringLiteral("参照"), this)),
      m_odbcDataSource(new QRadioButton(QStringLiteral("ODBC ﾃﾞｰﾀｿｰｽ(&D)"), this)),
      m_dataSources(new QTreeWidget(this)),
      m_connectString(new QRadioButton(QStringLiteral("接続文字列(&C)"), this)),
      m_connect(new QLineEdit(this)),
      m_drivers(new QComboBox(this)),
      m_kinds(new QButtonGroup(this)) {
    setWindowTitle(QStringLiteral("ﾃﾞｰﾀｿｰｽの選択"));
    setFont(DialogFont("MS Pｺﾞｼｯｸ", 10));
    const CDialogUnits du(font());
    setFixedSize(du.Size(250, 179));

    m_kinds->addButton(m_sqliteFile, CDataSourceChoice::sqliteFile);
    m_kinds->addButton(m_odbcDataSource, CDataSourceChoice::odbcDataSource);
    m_kinds->addButton(m_connectString, CDataSourceChoice::connectString);

    m_sqliteFile->setObjectName(QStringLiteral("sqliteFile"));
    du.Place(m_sqliteFile, 7, 7, 236, 10);
    m_file->setObjectName(QStringLiteral("file"));
    du.Place(m_file, 17, 19, 190, 13);
    m_browse->setObjectName(QStringLiteral("browse"));
    m_browse->setAutoDefault(false);
    du.Place(m_browse, 211, 19, 32, 13);

    m_odbcDataSource->setObjectName(QStringLiteral("odbcDataSource"));
    du.Place(m_odbcDataSource, 7, 38, 236, 10);
    m_dataSources->setObjectName(QStringLiteral("dataSources"));
    m_dataSources->setRootIsDecorated(false);
    m_dataSources->setHeaderLabels(
        {QStringLiteral("名前"), QStringLiteral("ﾄﾞﾗｲﾊﾞ"), QStringLiteral("種類")});
    du.Place(m_dataSources, 17, 50, 226, 52);
    m_dataSources->header()->resizeSection(0, du.X(85));
    m_dataSources->header()->resizeSection(1, du.X(85));
    for (const COdbcDataSource& source : choice.dataSources) {
        auto* item = new QTreeWidgetItem(
            m_dataSources,
            {QString::fromStdString(source.name), QString::fromStdString(source.driver),
             source.system ? QStringLiteral("ｼｽﾃﾑ") : QStringLiteral("ﾕｰｻﾞｰ")});
        if (source.name == choice.dataSource) m_dataSources->setCurrentItem(item);
    }

    m_connectString->setObjectName(QStringLiteral("connectString"));
    du.Place(m_connectString, 7, 108, 236, 10);
    m_connect->setObjectName(QStringLiteral("connect"));
    du.Place(m_connect, 17, 120, 226, 13);
    auto* driversLabel = new QLabel(QStringLiteral("ﾄﾞﾗｲﾊﾞ(&R)"), this);
    du.Place(driversLabel, 17, 139, 40, 10);
    m_drivers->setObjectName(QStringLiteral("drivers"));
    m_drivers->setPlaceholderText(QStringLiteral("選ぶと接続文字列に入ります"));
    for (const std::string& driver : choice.drivers)
        m_drivers->addItem(QString::fromStdString(CDataSourceChoice::DriverCaption(driver)));
    m_drivers->setCurrentIndex(-1);
    du.Place(m_drivers, 60, 137, 183, 13);
    driversLabel->setBuddy(m_drivers);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    du.Place(ok, 139, 158, 50, 14);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    du.Place(cancel, 193, 158, 50, 14);

    // A list the driver manager left empty offers nothing to pick.
    m_odbcDataSource->setEnabled(!choice.dataSources.empty());
    m_dataSources->setEnabled(!choice.dataSources.empty());
    m_drivers->setEnabled(!choice.drivers.empty());

    m_file->setText(QString::fromStdString(choice.file));
    m_connect->setText(QString::fromStdString(choice.connect));
    m_connect->setCursorPosition(0);
    Choose(choice.kind);

    // Working in a kind's controls chooses that kind.
    connect(m_file, &QLineEdit::textEdited, this,
            [this] { Choose(CDataSourceChoice::sqliteFile); });
    connect(m_dataSources, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item != nullptr) Choose(CDataSourceChoice::odbcDataSource);
    });
    connect(m_dataSources, &QTreeWidget::itemActivated, this, [this] { accept(); });
    connect(m_connect, &QLineEdit::textEdited, this,
            [this] { Choose(CDataSourceChoice::connectString); });
    connect(m_drivers, &QComboBox::activated, this, &CDataSourceDlg::PickDriver);
    connect(m_browse, &QPushButton::clicked, this, &CDataSourceDlg::Browse);
    connect(ok, &QPushButton::clicked, this, &CDataSourceDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CDataSourceDlg::reject);

    switch (choice.kind) {
        case CDataSourceChoice::sqliteFile:
            m_file->setFocus();
            break;
        case CDataSourceChoice::odbcDataSource:
            m_dataSources->setFocus();
            break;
        case CDataSourceChoice::connectString:
            m_connect->setFocus();
            break;
    }
}

void CDataSourceDlg::Choose(int kind) {
    QAbstractButton* const button = m_kinds->button(kind);
    if (button && button->isEnabled()) button->setChecked(true);
}

void CDataSourceDlg::Browse() {
    CFileChooser chooser(this, QStringLiteral("ﾃﾞｰﾀｿｰｽの選択"), m_file->text(),
                         QStringLiteral("SQLite ﾃﾞｰﾀﾍﾞｰｽ *.db (*.db);;すべてのﾌｧｲﾙ *.* (*)"));
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setFileMode(QFileDialog::AnyFile);
    // A new file makes a new database, an existing one is opened: neither is written over.
    chooser.setOption(QFileDialog::DontConfirmOverwrite);
    chooser.setDefaultSuffix(QStringLiteral("db"));
    const std::optional<QString> chosen = chooser.Choose();
    if (!chosen) return;
    m_file->setText(*chosen);
    Choose(CDataSourceChoice::sqliteFile);
}

void CDataSourceDlg::PickDriver(int index) {
    if (index < 0 || index >= static_cast<int>(m_choice.drivers.size())) return;
    m_connect->setText(QString::fromStdString(
        CDataSourceChoice::DriverConnectString(m_choice.drivers[static_cast<std::size_t>(index)])));
    Choose(CDataSourceChoice::connectString);
    m_connect->setFocus();
    m_connect->end(false);
}

void CDataSourceDlg::accept() {
    const int kind = m_kinds->checkedId();
    m_choice.kind =
        kind < 0 ? CDataSourceChoice::sqliteFile : static_cast<CDataSourceChoice::Kind>(kind);
    m_choice.file = m_file->text().toStdString();
    // The data source shown selected: a list that only got the focus has a current row that
    // is not.
    const QList<QTreeWidgetItem*> selected = m_dataSources->selectedItems();
    m_choice.dataSource = selected.isEmpty() ? std::string() : selected[0]->text(0).toStdString();
    m_choice.connect = m_connect->text().toStdString();
    const std::string problem = m_choice.Problem();
    if (!problem.empty()) {
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(problem));
        return;
    }
    QDialog::accept();
}
