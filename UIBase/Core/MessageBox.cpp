#include "MessageBox.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <utility>
#include <vector>

#include "AfxResources.h"
#include "ModalLoops.h"
#include "ShownText.h"
#include "WinApp.h"

namespace {

// A window manager cuts a title that its frame cannot hold, and draws it in
// a font of its own, which Qt cannot ask for: often bold, at times larger
// than Qt's title font. The box is made at least as wide as its caption in
// Qt's title font made bold and a quarter larger, with room beside it for
// the frame's icon, its three buttons and their gaps: six squares as high as
// a line of that font.
QFont WindowManagerTitleFont() {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 1.25);
    else font.setPixelSize(font.pixelSize() * 5 / 4);
    return font;
}

void WidenForCaption(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    const QFontMetrics title(WindowManagerTitleFont());
    const int width = title.horizontalAdvance(TitleShown(box.windowTitle())) + 6 * title.height();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// The answer of a box that is not shown, or ended, while every modal loop
// ends: the one that does nothing (Cancel, No, Abort or the only button).
int AnswerOfNothing(UINT nType) {
    switch (nType & 0x0F) {
        case MB_OKCANCEL:
        case MB_YESNOCANCEL:
        case MB_RETRYCANCEL: return IDCANCEL;
        case MB_YESNO: return IDNO;
        case MB_ABORTRETRYIGNORE: return IDABORT;
        default: return IDOK;
    }
}

}  // namespace

int AfxMessageBox(const QString& text, UINT nType) {
    return AfxMessageBox(text, QString(), nType);
}

int AfxMessageBox(const QString& text, const QString& caption, UINT nType) {
    if (ModalLoops::Ending()) return AnswerOfNothing(nType);
    QWidget* parent = QApplication::activeWindow();
    if (!parent && AfxGetMainWnd()) parent = AfxGetMainWnd()->GetWidget();
    QMessageBox box(parent);
    const QString appName = AfxGetApp() ? QString::fromStdString(AfxGetApp()->m_pszAppName) : QString();
    box.setWindowTitle(TitleAsWritten(caption.isEmpty() ? appName : caption));
    box.setTextFormat(Qt::PlainText);  // texts name files and folders
    box.setText(text);
    switch (nType & 0xF0) {
        case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
        case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
        default: break;
    }
    using Button = std::pair<QMessageBox::StandardButton, int>;
    std::vector<Button> buttons;
    switch (nType & 0x0F) {
        case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
        case MB_ABORTRETRYIGNORE:
            buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
            break;
        case MB_YESNOCANCEL:
            buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
        case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
        default: buttons = {{QMessageBox::Ok, IDOK}}; break;
    }
    QMessageBox::StandardButtons set;
    for (const Button& b : buttons) set |= b.first;
    box.setStandardButtons(set);
    box.setDefaultButton(buttons.front().first);
    // Escape answers Cancel where there is one, else the only button.
    const bool hasCancel = set & QMessageBox::Cancel;
    box.setEscapeButton(hasCancel ? QMessageBox::Cancel : buttons.size() == 1 ? buttons.front().first
                                                                              : QMessageBox::NoButton);
    WidenForCaption(box);
    const int pressed = box.exec();
    if (ModalLoops::Ending()) return AnswerOfNothing(nType);
    for (const Button& b : buttons) {
        if (pressed == b.first) return b.second;
    }
    return hasCancel ? IDCANCEL : buttons.front().second;
}

int AfxMessageBox(UINT nIDPrompt, UINT nType) {
    return AfxMessageBox(AfxLoadString(nIDPrompt), nType);
}
