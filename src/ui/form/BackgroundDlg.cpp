#include "ui/form/BackgroundDlg.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>

#include "document/DialogModels.h"
#include "toolkit/docview/Messages.h"
#include "toolkit/docview/UiServices.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/QtUiServices.h"
#include "ui/form/BackgroundPaint.h"

namespace {

struct CPlace {
    int x, y, cx, cy;
};

struct CTypeButton {
    const char* text;
    const char* name;
    CPlace place;
};
// In the order of their types 0 to 4.
constexpr CTypeButton kTypeButtons[] = {
    {"なし", "typeNone", {6, 7, 29, 12}},          {"単色", "typeSolid", {39, 7, 34, 12}},
    {"上→下", "typeTopToBottom", {79, 7, 33, 12}}, {"左→右", "typeLeftToRight", {116, 7, 34, 12}},
    {"ﾋﾞｯﾄﾏｯﾌﾟ", "typeBitmap", {157, 7, 39, 12}},
};

struct CLabelPlace {
    const char* text;
    CPlace place;
};
constexpr CLabelPlace kLabels[] = {
    {"開始", {6, 32, 19, 9}}, {"赤", {26, 32, 8, 9}},   {"緑", {87, 31, 9, 9}},
    {"青", {150, 31, 9, 9}},  {"終了", {6, 47, 19, 9}}, {"赤", {26, 47, 8, 9}},
    {"緑", {87, 46, 9, 9}},   {"青", {150, 46, 9, 9}},
};

struct CBoxPlace {
    const char* name;
    CPlace edit;
    CPlace spin;
};
constexpr CBoxPlace kBoxes[] = {
    {"startRed", {36, 30, 27, 12}, {63, 30, 9, 12}},
    {"startGreen", {97, 29, 27, 12}, {125, 29, 9, 12}},
    {"startBlue", {160, 29, 27, 12}, {187, 29, 9, 12}},
    {"endRed", {36, 45, 27, 12}, {63, 45, 9, 12}},
    {"endGreen", {97, 44, 27, 12}, {125, 44, 9, 12}},
    {"endBlue", {160, 44, 27, 12}, {187, 44, 9, 12}},
};

int& Component(CRgb& rgb, int index) {
    return index == 0 ? rgb.red : index == 1 ? rgb.green : rgb.blue;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Spin button

CSpinButton::CSpinButton(QLineEdit* buddy, QWidget* parent)
    : QWidget(parent), m_buddy(buddy), m_up(new QToolButton(this)), m_down(new QToolButton(this)) {
    for (QToolButton* arrow : {m_up, m_down}) {
        arrow->setAutoRepeat(true);
        arrow->setFocusPolicy(Qt::NoFocus);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_up->setObjectName(QStringLiteral("up"));
    m_down->setArrowType(Qt::DownArrow);
    m_down->setObjectName(QStringLiteral("down"));
    connect(m_up, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
    m_buddy->installEventFilter(this);
}

void CSpinButton::Step(int delta) {
    if (const std::optional<int> value = ParseDialogInt(m_buddy->text().toStdString()))
        m_position = std::clamp(*value, kMin, kMax);
    m_position = std::clamp(m_position + delta, kMin, kMax);
    m_buddy->setText(QString::number(m_position));
    m_buddy->selectAll();
}

bool CSpinButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_buddy && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (key->key() == Qt::Key_Up) {
                Step(+1);
                return true;
            }
            if (key->key() == Qt::Key_Down) {
                Step(-1);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CSpinButton::resizeEvent(QResizeEvent*) {
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    m_down->setGeometry(0, half, width(), height() - half);
}

// ---------------------------------------------------------------------------------------------
// Dialog

CBackgroundDlg::CBackgroundDlg(CBackgroundModel& model, QWidget* parent)
    : QDialog(parent), m_model(model), m_types(new QButtonGroup(this)) {
    setWindowTitle(QStringLiteral("背景色のｶｽﾀﾏｲｽﾞ"));
    setFont(DialogFont("MS Pｺﾞｼｯｸ", 9));
    const CDialogUnits du(font());
    setFixedSize(du.Size(203, 127));

    // The radio buttons in their template places, except that one whose text needs more room
    // than its template width (the indicator here is wider than a Windows one) takes it and
    // pushes the next ones to the right; when that runs past the dialog's edge, they stand side
    // by side from the first one's place, the room left shared out between them.
    std::vector<QRect> places;
    int nextLeft = 0;
    for (int type = 0; type < static_cast<int>(std::size(kTypeButtons)); ++type) {
        const CTypeButton& item = kTypeButtons[type];
        auto* radio = new QRadioButton(QString::fromUtf8(item.text), this);
        radio->setObjectName(QString::fromUtf8(item.name));
        QRect place = du.Rect(item.place.x, item.place.y, item.place.cx, item.place.cy);
        place.moveLeft(std::max(place.left(), nextLeft));
        place.setWidth(std::max(place.width(), radio->sizeHint().width()));
        nextLeft = place.right() + 1 + du.X(2);
        places.push_back(place);
        m_types->addButton(radio, type);
        m_statics.push_back(radio);
    }
    if (places.back().right() >= width() - du.X(2)) {
        int total = 0;
        for (const QRect& place : places) total += place.width();
        const int first = places.front().left();
        const int gap =
            std::max(0, (width() - du.X(2) - first - total) / static_cast<int>(places.size() - 1));
        int left = first;
        for (QRect& place : places) {
            place.moveLeft(left);
            left += place.width() + gap;
        }
    }
    for (int type = 0; type < static_cast<int>(places.size()); ++type)
        m_types->button(type)->setGeometry(places[static_cast<std::size_t>(type)]);
    // Type 4 is never chosen here.
    m_types->button(backgroundBitmap)->setEnabled(false);
    connect(m_types, &QButtonGroup::idClicked, this, [this](int) { OnTypeChosen(); });

    for (const CLabelPlace& item : kLabels) {
        auto* label = new QLabel(QString::fromUtf8(item.text), this);
        du.Place(label, item.place.x, item.place.y, item.place.cx, item.place.cy);
        m_statics.push_back(label);
    }
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        const CBoxPlace& item = kBoxes[i];
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromUtf8(item.name));
        box->setTextMargins(0, 0, 0, 0);
        // The spin button sits at the right edge of its box, inside the box's place.
        auto* spin = new CSpinButton(box, this);
        spin->setObjectName(QString::fromUtf8(item.name) + QStringLiteral("Spin"));
        du.Place(box, item.edit.x, item.edit.y, item.edit.cx, item.edit.cy);
        const QRect place = box->geometry();
        const int spinWidth = du.X(item.spin.cx);
        box->setGeometry(place.adjusted(0, 0, -spinWidth, 0));
        spin->setGeometry(place.right() + 1 - spinWidth, place.top(), spinWidth, place.height());
        m_boxes[i] = box;
    }

    auto* path = new QLineEdit(this);
    path->setObjectName(QStringLiteral("bitmapPath"));
    path->setEnabled(false);
    // The template's 13 units hold half of "参照" in the Japanese face here: the button takes
    // 10 units more from the path box to its left, which shows nothing.
    du.Place(path, 6, 75, 163, 15);
    auto* browse = new QPushButton(QStringLiteral("参照"), this);
    browse->setObjectName(QStringLiteral("browse"));
    browse->setEnabled(false);
    browse->setAutoDefault(false);
    du.Place(browse, 173, 75, 23, 15);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    du.Place(ok, 18, 106, 50, 14);
    auto* apply = new QPushButton(QStringLiteral("更新"), this);
    apply->setObjectName(QStringLiteral("apply"));
    apply->setAutoDefault(false);
    // A click leaves the focus in the box being typed in: a button holding the focus is drawn
    // with the default's outline, and OK is the default.
    apply->setFocusPolicy(Qt::TabFocus);
    du.Place(apply, 76, 106, 50, 14);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    du.Place(cancel, 133, 106, 50, 14);
    connect(ok, &QPushButton::clicked, this, &CBackgroundDlg::accept);
    connect(apply, &QPushButton::clicked, this, [this] {
        if (ReadValues()) update();
    });
    connect(cancel, &QPushButton::clicked, this, &CBackgroundDlg::reject);

    m_type = model.type;
    m_start = model.start;
    m_end = model.end;
    ShowValues();
    ApplyStaticColors();
}

void CBackgroundDlg::ShowValues() {
    if (QAbstractButton* radio = m_types->button(m_type)) radio->setChecked(true);
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        CRgb& color = i < 3 ? m_start : m_end;
        m_boxes[i]->setText(QString::number(Component(color, static_cast<int>(i % 3))));
    }
}

bool CBackgroundDlg::ReadValues() {
    std::array<int, 6> values{};
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        const std::optional<int> value = ParseDialogInt(m_boxes[i]->text().toStdString());
        if (!value) {
            UiServices().MessageBox(kNotAnIntegerMessage, mb::OK | mb::ICONEXCLAMATION);
            activateWindow();  // back from the message box, where a desktop may not put it
            m_boxes[i]->setFocus(Qt::OtherFocusReason);
            m_boxes[i]->selectAll();
            return false;
        }
        values[i] = *value;
    }
    // A type outside the buttons (a hand-edited settings file) stays what it was until one is
    // chosen.
    if (m_types->checkedId() >= 0) m_type = m_types->checkedId();
    m_start = {values[0], values[1], values[2]};
    m_end = {values[3], values[4], values[5]};
    ApplyStaticColors();
    return true;
}

void CBackgroundDlg::OnTypeChosen() {
    if (ReadValues()) update();
}

void CBackgroundDlg::ApplyStaticColors() {
    const bool overPaint = DialogStaticsOverPaint(m_type);
    for (QWidget* control : m_statics) {
        if (!overPaint) {
            control->setPalette(QPalette());
            continue;
        }
        QPalette palette;
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, QPalette::WindowText, Qt::black);
        control->setPalette(palette);
    }
}

void CBackgroundDlg::paintEvent(QPaintEvent*) {
    // The preview paints the components as stored colours would hold them: modulo 256.
    QPainter painter(this);
    PaintBackground(painter, size(), m_type, ColorOfComponents(m_start), ColorOfComponents(m_end));
}

void CBackgroundDlg::accept() {
    if (!ReadValues()) return;
    m_model.type = m_type;
    m_model.start = m_start;
    m_model.end = m_end;
    QDialog::accept();
}

void RegisterBackgroundDialog(CQtUiServices& ui) {
    ui.RegisterDialog<CBackgroundModel>([](CBackgroundModel& model, QWidget* parent) {
        CBackgroundDlg dialog(model, parent);
        return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
}
