#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <utility>
#include <vector>

#include "AfxResources.h"
#include "WinApp.h"

int AfxMessageBox(const QString& text, UINT nType) {
    return AfxMessageBox(text, QString(), nType);
}

int AfxMessageBox(const QString& text, const QString& caption, UINT nType) {
    QWidget* parent = QApplication::activeWindow();
    if (!parent && AfxGetMainWnd()) parent = AfxGetMainWnd()->GetWidget();
    QMessageBox box(parent);
    const QString appName = AfxGetApp() ? QString::fromStdString(AfxGetApp()->m_pszAppName) : QString();
    box.setWindowTitle(caption.isEmpty() ? appName : caption);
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
    const int pressed = box.exec();
    for (const Button& b : buttons) {
        if (pressed == b.first) return b.second;
    }
    return hasCancel ? IDCANCEL : buttons.front().second;
}

int AfxMessageBox(UINT nIDPrompt, UINT nType) {
    return AfxMessageBox(AfxLoadString(nIDPrompt), nType);
}
