/*
 * Lays out and paints a modal picture dialog. The setters store the texts, the link data and the
 * link switch; OnInitDialog reads the link data once to place or hide the labels, then sizes the
 * window and places the close button, while OnPaint reads the two texts at each paint. Link data
 * set after initialisation therefore no longer reaches the labels.
 */
#include "AboutBox.h"

#include <QDialog>
#include <QFontDatabase>
#include <QPainter>
#include <QScreen>

#include "ColorRef.h"
#include "ResourceIds.h"

namespace {

// A variable-pitch sans-serif font without a face name.
QFont SwissFont(int pixelHeight) {
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    font.setFixedPitch(false);
    font.setWeight(QFont::Normal);
    font.setPixelSize(pixelHeight);
    return font;
}

constexpr COLORREF kSecondTextColor = 0x404040;
constexpr QPoint kFirstTextOrigin{255, 107};
// The close button's distance from the picture's bottom and right edges.
constexpr int kCloseButtonMargin = 10;
// Lines longer than their rectangle is wide go on at the next line.
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

}  // namespace

AboutBoxFonts ChooseAboutBoxFonts(int dpiY, QLocale::Language uiLanguage) {
    AboutBoxFonts fonts;
    if (dpiY < 108) {
        fonts.first = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        // Turns 8 points into pixels at 72 points to the inch; the division drops the fraction, so
        // 96 gives 10 and 107 gives 11.
        fonts.second = SwissFont(8 * dpiY / 72);
    } else {
        fonts.first = QFont();
        fonts.first.setPixelSize(12);
        fonts.second = SwissFont(uiLanguage == QLocale::Chinese ? 12 : 10);
    }
    return fonts;
}

CAboutBox::CAboutBox(CWnd* pParentWnd) : CPictureDialog(IDD_ABOUTBOX, pParentWnd) {}

void CAboutBox::SetFirstLink(const QString& text, int x, int y) {
    m_firstLink = {text, QPoint(x, y)};
}

void CAboutBox::SetSecondLink(const QString& text, int x, int y) {
    m_secondLink = {text, QPoint(x, y)};
}

BOOL CAboutBox::OnInitDialog() {
    CPictureDialog::OnInitDialog();
    m_firstLinkLabel.SubclassDlgItem(IDC_ABOUT_LINK1, this);
    m_secondLinkLabel.SubclassDlgItem(IDC_ABOUT_LINK2, this);
    // Without a bitmap id the template's own size, link texts and button position stay, and the
    // link switch has no effect. The labels are attached before this, so they exist either way.
    if (!m_nBitmapId) return TRUE;
    if (m_bShowLinks) {
        PlaceLink(m_firstLinkLabel, m_firstLink);
        PlaceLink(m_secondLinkLabel, m_secondLink);
    } else {
        m_firstLinkLabel.ShowWindow(SW_HIDE);
        m_secondLinkLabel.ShowWindow(SW_HIDE);
    }
    PlacePicture();
    // Comes after PlacePicture, which sets the m_width and m_height it measures from: in a 400 x
    // 300 picture a 50 x 20 button goes to (340, 270).
    PlaceCloseButton();
    return TRUE;
}

void CAboutBox::PlaceCloseButton() {
    QWidget* button = GetDlgItemWidget(IDOK);
    if (!button) return;
    button->move(m_width - button->width() - kCloseButtonMargin, m_height - button->height() - kCloseButtonMargin);
}

void CAboutBox::PlaceLink(CLinkLabel& label, const Link& link) {
    label.SetWindowText(link.text);
    label.MoveWindow(link.position.x(), link.position.y(), kAboutLinkWidth, kAboutLinkHeight);
    label.SetUrl(link.text);
    label.SetUnderline(TRUE);
}

void CAboutBox::OnPaint(QPainter& painter) {
    DrawPicture(painter, QSize(m_width, m_height));
    const QWidget* widget = GetWidget();
    const QScreen* screen = widget->screen();
    const int dpiY = screen ? static_cast<int>(screen->logicalDotsPerInchY()) : 96;
    const QLocale::Language language = QLocale(QLocale::system().uiLanguages().value(0)).language();
    const AboutBoxFonts fonts = ChooseAboutBoxFonts(dpiY, language);
    // A QRect made from two points includes the second one, so the last pixel is at the size minus
    // one.
    const QPoint corner(m_width - 1, m_height - 1);
    painter.setFont(fonts.first);
    painter.setPen(Qt::black);
    painter.drawText(QRect(kFirstTextOrigin, corner), kTextFlags, m_firstText);
    painter.setFont(fonts.second);
    painter.setPen(ColorFromRef(kSecondTextColor));
    painter.drawText(QRect(QPoint(10, m_height - 50), corner), kTextFlags, m_secondText);
}

void CAboutBox::OnLButtonUp() {
    ReleasePicture();
    EndDialog(IDOK);
}

void CAboutBox::OnKeyUp() {
    if (m_bKeyDown) EndDialog(IDOK);
}
