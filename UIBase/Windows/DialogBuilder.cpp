/*
 * Goes through a template's items in order and makes a Qt widget for each, sized by the dialog
 * font and wired to send WM_COMMAND to the owner. MakeDialogControl deals with one item by itself;
 * BuildDialogControls adds what depends on neighbours, the radio groups and the mnemonics of
 * texts. The order of the items therefore matters, and it also sets the order in which Tab moves.
 * All widgets are children of the host and go with it.
 */
#include "DialogBuilder.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTreeWidget>

#include "ListViewWidget.h"
#include "ReadOnlyEdit.h"
#include "Wnd.h"
#include "WindowStyles.h"

namespace {

// The id is in the low word and the code in the high word. The last argument is 0, so a handler
// has to find the control by its id. Without an owner nothing is sent.
void Notify(CWnd* owner, UINT id, UINT code) {
    if (owner) owner->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), 0);
}

// Statics show what the program puts in them, names and paths among it, as
// written.
QLabel* PlainLabel(const QString& text, QWidget* host) {
    auto* label = new QLabel(host);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QWidget* MakeCustom(const DialogItemTemplate& item, QWidget* host) {
    // Window class names do not depend on case, so they are compared in lower case; the object
    // name below keeps the spelling of the template.
    const QString name = QString::fromStdString(item.className).toLower();
    if (name == "msctls_trackbar32") return new QSlider(Qt::Horizontal, host);
    if (name == "msctls_progress32") return new QProgressBar(host);
    if (name == "syslistview32") return CreateListViewWidget(item.style, host);
    if (name == "systreeview32") return new QTreeWidget(host);
    if (name == "systabcontrol32") return new QTabBar(host);
    if (name == "static" || name == "sysanimate32") return PlainLabel(QString(), host);
    // A place that the window class of that name fills in.
    auto* widget = new QWidget(host);
    widget->setObjectName(QString::fromStdString(item.className));
    return widget;
}

}  // namespace

QFont DialogFont(const DialogTemplate& dialog) {
    QFont font = QApplication::font();
    // Qt accepts point sizes above 0 only, so a template without one keeps the application's size.
    if (dialog.pointSize > 0) font.setPointSize(dialog.pointSize);
    return font;
}

QRect MapDialogUnits(const QFont& font, const QRect& units) {
    // The base units of a dialog font: the average width of the Latin
    // letters, rounded, and the font's height.
    const QFontMetrics metrics(font);
    // The 52 letters divided by 26 give twice the average width, and adding 1 before halving
    // rounds it: an advance of 338 gives 13, then 14 / 2 = 7.
    const int baseX =
        (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
    const int baseY = metrics.height();
    // A quarter of baseX is one unit across and an eighth of baseY one unit down, rounded to the
    // nearest pixel. With baseX 7, 10 units across are (70 + 2) / 4 = 18; with baseY 16, 14 units
    // down are (224 + 4) / 8 = 28.
    auto scale = [](int v, int base, int div) { return (v * base + div / 2) / div; };
    return QRect(scale(units.x(), baseX, 4), scale(units.y(), baseY, 8), scale(units.width(), baseX, 4),
                 scale(units.height(), baseY, 8));
}

// The connections hold owner as a plain pointer and last as long as the host and the control, so
// owner has to outlive them or be null.
QWidget* MakeDialogControl(const DialogItemTemplate& item, const QFont& font, QWidget* host, CWnd* owner) {
    const QString text = QString::fromStdString(item.text);
    const UINT id = item.id;
    QWidget* widget = nullptr;
    switch (item.kind) {
        case DialogControlKind::PushButton:
        case DialogControlKind::DefPushButton: {
            auto* button = new QPushButton(text, host);
            // In a QDialog an auto-default button becomes the default when it gets the focus, and
            // Enter would then press another button than the template's.
            button->setAutoDefault(false);
            button->setDefault(item.kind == DialogControlKind::DefPushButton);
            QObject::connect(button, &QPushButton::clicked, host, [owner, id] { Notify(owner, id, BN_CLICKED); });
            widget = button;
            break;
        }
        case DialogControlKind::CheckBox: {
            auto* box = new QCheckBox(text, host);
            // clicked comes from the user or from click(), not from setChecked, so a program that
            // sets the box sends no notice.
            QObject::connect(box, &QCheckBox::clicked, host, [owner, id] { Notify(owner, id, BN_CLICKED); });
            widget = box;
            break;
        }
        case DialogControlKind::RadioButton: {
            auto* button = new QRadioButton(text, host);
            // Auto-exclusive buttons with the same parent switch each other off, and here all the
            // groups share one host.
            button->setAutoExclusive(false);  // grouped by BuildDialogControls
            QObject::connect(button, &QRadioButton::clicked, host, [owner, id] { Notify(owner, id, BN_CLICKED); });
            widget = button;
            break;
        }
        case DialogControlKind::GroupBox:
            widget = new QGroupBox(text, host);
            break;
        case DialogControlKind::LeftText:
        case DialogControlKind::CenterText:
        case DialogControlKind::RightText: {
            auto* label = PlainLabel(text, host);
            label->setWordWrap(true);
            label->setAlignment((item.kind == DialogControlKind::CenterText  ? Qt::AlignHCenter
                                 : item.kind == DialogControlKind::RightText ? Qt::AlignRight
                                                                             : Qt::AlignLeft) |
                                Qt::AlignTop);
            widget = label;
            break;
        }
        case DialogControlKind::Edit:
            // Both kinds get their text before the signal is connected, so the template's text
            // sends no EN_CHANGE. A text that the program sets later does send one.
            if (item.style & ES_MULTILINE) {
                auto* edit = new QPlainTextEdit(text, host);
                if (item.style & ES_READONLY) SetEditReadOnly(edit, true);
                QObject::connect(edit, &QPlainTextEdit::textChanged, host, [owner, id] { Notify(owner, id, EN_CHANGE); });
                widget = edit;
            } else {
                auto* edit = new QLineEdit(text, host);
                if (item.style & ES_READONLY) SetEditReadOnly(edit, true);
                if (item.style & ES_PASSWORD) edit->setEchoMode(QLineEdit::Password);
                QObject::connect(edit, &QLineEdit::textChanged, host, [owner, id] { Notify(owner, id, EN_CHANGE); });
                widget = edit;
            }
            break;
        case DialogControlKind::ComboBox: {
            auto* combo = new QComboBox(host);
            // The low two bits hold the combo's type as a number. Testing for CBS_DROPDOWN (2)
            // without the mask and comparison would also accept CBS_DROPDOWNLIST (3).
            combo->setEditable((item.style & 0x3) == CBS_DROPDOWN);
            // activated reports the user's choices, even of the item already shown; a selection
            // made by the program sends nothing.
            QObject::connect(combo, &QComboBox::activated, host, [owner, id] { Notify(owner, id, CBN_SELCHANGE); });
            widget = combo;
            break;
        }
        case DialogControlKind::ListBox: {
            auto* list = new QListWidget(host);
            // Unlike the combo box, this also reports a row that the program selects.
            QObject::connect(list, &QListWidget::currentRowChanged, host, [owner, id] { Notify(owner, id, LBN_SELCHANGE); });
            widget = list;
            break;
        }
        case DialogControlKind::Custom:
            widget = MakeCustom(item, host);
            // A QLabel shows this as its text, which MakeCustom left empty; a plain QWidget keeps
            // it as a dynamic property for whoever fills the place.
            widget->setProperty("text", text);
            break;
    }
    // Set before sizeHint is asked for, as a combo box's height follows from its font.
    widget->setFont(font);
    QRect rect = MapDialogUnits(font, QRect(item.x, item.y, item.cx, item.cy));
    // A combo box's template height includes its drop-down list.
    if (item.kind == DialogControlKind::ComboBox) rect.setHeight(widget->sizeHint().height());
    widget->setGeometry(rect);
    widget->setProperty("pvControlId", id);
    // A group box is a sibling of the controls it frames, not their parent. At the bottom of the
    // stack it cannot cover them, wherever it stands in the template.
    if (item.kind == DialogControlKind::GroupBox) widget->lower();
    if (item.style & WS_DISABLED) widget->setEnabled(false);
    // Without WS_TABSTOP a control takes the focus neither by Tab nor by mouse; with it, the Qt
    // class's own policy stays.
    if (!(item.style & WS_TABSTOP)) widget->setFocusPolicy(Qt::NoFocus);
    // Set explicitly, so that a control the template hides stays hidden when the dialog is shown.
    widget->setVisible(item.style & WS_VISIBLE);
    return widget;
}

void BuildDialogControls(const DialogTemplate& dialog, QWidget* host, CWnd* owner,
                         const std::function<void(UINT, QWidget*)>& reg) {
    const QFont font = DialogFont(dialog);
    QLabel* waiting = nullptr;  // a text whose mnemonic wants the next control
    QButtonGroup* radios = nullptr;
    bool afterRadio = false;
    for (const DialogItemTemplate& item : dialog.items) {
        QWidget* widget = MakeDialogControl(item, font, host, owner);
        // Radio buttons form a group from one with WS_GROUP, or the first
        // after another control, to the next such.
        auto* radio = qobject_cast<QRadioButton*>(widget);
        if (radio) {
            // Two radio buttons, an edit field and a third radio button make two groups even
            // without WS_GROUP, because the edit field clears afterRadio. The groups are exclusive
            // by Qt's default and belong to the host.
            if (!radios || !afterRadio || (item.style & WS_GROUP)) radios = new QButtonGroup(host);
            radios->addButton(radio);
        }
        afterRadio = radio != nullptr;
        auto* label = qobject_cast<QLabel*>(widget);
        // Texts are passed over: after "&Name:" a plain text may follow, and the edit field behind
        // it still becomes the buddy, which Alt+N then focuses.
        if (waiting && !label) {
            waiting->setBuddy(widget);
            waiting = nullptr;
        }
        if (label && item.kind != DialogControlKind::Custom && item.text.find('&') != std::string::npos)
            waiting = label;
        reg(item.id, widget);
    }
    // Without a control after it the mnemonic would show as written.
    if (waiting) waiting->setText(waiting->text().replace(QRegularExpression("&(.)"), "\\1"));
}
