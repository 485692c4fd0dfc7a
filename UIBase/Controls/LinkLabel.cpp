/*
 * Makes a label act as a link: it colours and sizes the text, and opens the target on a click.
 * PreSubclassWindow sets up fonts, event filter, cursor and tooltip. A left press then runs from
 * the filter through OnClicked to GotoUrl, which tries ShellOpen first and falls back to the
 * command registered for .htm files. The state picks the colour in CtlColor, and SizeToText
 * shrinks the label around its text, so it must run after the font is set.
 */
#include "LinkLabel.h"

#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <optional>
#include <string>

#include "AfxResources.h"
#include "CommandLine.h"
#include "MessageBox.h"
#include "Registry.h"
#include "ResourceLibrary.h"
#include "ShellOpen.h"
#include "ShownText.h"
#include "WindowStyles.h"

namespace {

// A click on the label is the label's: the window under it never sees it.
class LinkMouse : public QObject {
public:
    explicit LinkMouse(CLinkLabel* link) : link_(link) {}
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                // The link opens on the press, not the release. Other buttons do nothing but are
                // swallowed too.
                if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) link_->OnClicked();
                return true;
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
                return true;
            default:
                return false;
        }
    }

private:
    CLinkLabel* link_;
};

// The default value of a key under HKEY_CLASSES_ROOT, when it is a string.
std::optional<std::string> ClassesRootDefault(const std::string& subKey) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, subKey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::nullopt;
    std::optional<std::string> text;
    DWORD type = 0, size = 0;
    // The first query fetches only type and size, so that the buffer can be made to fit; empty
    // values and values above 32768 bytes are turned down.
    if (RegQueryValueEx(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0 && size <= 32768) {
        std::string buffer(size, '\0');
        if (RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) ==
            ERROR_SUCCESS) {
            // The stored size may count a closing null, so the text is cut at the first one: 9
            // bytes holding "htmlfile" and a null become 8 characters. An empty result counts as
            // no value.
            buffer.resize(buffer.find('\0') == std::string::npos ? size : buffer.find('\0'));
            if (!buffer.empty()) text = std::move(buffer);
        }
    }
    RegCloseKey(key);
    return text;
}

// A bare address gets the scheme a browser's address bar would give it:
// "mailto:" for a mail address, "http://" for a web address. Targets with a
// scheme and paths stay as they are.
QString WithScheme(const QString& url) {
    static const QRegularExpression scheme("^[A-Za-z][A-Za-z0-9+-]*:");
    if (url.isEmpty() || scheme.match(url).hasMatch() || url.startsWith('/') || url.startsWith('.') ||
        url.startsWith('~'))
        return url;
    const qsizetype at = url.indexOf('@');
    if (at > 0 && !url.left(at).contains('/')) return "mailto:" + url;
    return "http://" + url;
}

}  // namespace

BOOL CLinkLabel::Create(const QString& text, DWORD style, const QRect& rect, CWnd* pParentWnd, UINT nID) {
    if (!pParentWnd || !pParentWnd->GetWidget()) return FALSE;
    auto* label = new QLabel(text, pParentWnd->GetWidget());
    Qt::Alignment align = (style & 0x3) == SS_CENTER ? Qt::AlignHCenter
                          : (style & 0x3) == SS_RIGHT ? Qt::AlignRight
                                                      : Qt::AlignLeft;
    align |= style & SS_CENTERIMAGE ? Qt::AlignVCenter : Qt::AlignTop;
    label->setAlignment(align);
    label->setGeometry(rect);
    label->setVisible(style & WS_VISIBLE);
    // Comes last because it runs PreSubclassWindow, which reads the label's text, geometry and
    // alignment.
    AttachControl(label, pParentWnd, nID, true);
    return TRUE;
}

void CLinkLabel::PreSubclassWindow() {
    QLabel* label = Label();
    label->setWordWrap(false);
    label->setTextFormat(Qt::PlainText);
    label->setAutoFillBackground(false);
    HookEvents(std::make_unique<LinkMouse>(this));
    // Text and target stand in for each other: a label without a target uses its text as the
    // target, and one without text shows its target.
    if (m_url.isEmpty()) m_url = label->text();
    if (label->text().isEmpty()) label->setText(m_url);
    m_font = label->font();
    // Both fonts must be ready before CtlColor, which puts one of them on the label.
    m_underlineFont = m_font;
    m_underlineFont.setUnderline(true);
    CtlColor();
    SizeToText();
    const ResourceLibrary* resources = AfxGetResourceHandle();
    if (auto cursor = resources ? resources->LoadCursor(IDC_LINK_CURSOR) : std::nullopt) label->setCursor(*cursor);
    label->setToolTip(ToolTipAsWritten(m_url));
}

void CLinkLabel::SetUrl(const QString& url) {
    m_url = url;
    // Only the target and tooltip change; the shown text stays.
    SizeToText();
    if (QLabel* label = Label()) label->setToolTip(ToolTipAsWritten(url));
}

void CLinkLabel::SetState(int state) {
    m_state = state;
    CtlColor();
}

void CLinkLabel::SetUnderline(BOOL underline) {
    m_underline = underline != 0;
    // Sets the font first, because SizeToText measures with the label's current font.
    CtlColor();
    SizeToText();
}

void CLinkLabel::CtlColor() {
    QLabel* label = Label();
    if (!label) return;
    const COLORREF color = m_state == Active ? kActiveColor : m_state == Visited ? kVisitedColor : kNormalColor;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ColorFromRef(color));
    label->setPalette(palette);
    label->setFont(m_underline ? m_underlineFont : m_font);
    label->update();
}

void CLinkLabel::SizeToText() {
    QLabel* label = Label();
    if (!label || !m_sizeToText) return;
    const QSize text = label->fontMetrics().size(0, label->text());
    QRect rect = label->geometry();
    const Qt::Alignment align = label->alignment();
    // The spare space is measured before an edge moves, since setTop and setLeft keep the opposite
    // edge and so change the size. A 40 by 14 text centred both ways in a 100 by 20 label at (10,
    // 10) has 60 and 6 to spare, so the label moves to (40, 13) and becomes 40 by 14.
    // Right-aligned, its left edge would go to 70.
    const int spareY = rect.height() - text.height();
    if (align & Qt::AlignVCenter) rect.setTop(rect.top() + spareY / 2);
    rect.setHeight(text.height());
    const int spareX = rect.width() - text.width();
    if (align & Qt::AlignHCenter) rect.setLeft(rect.left() + spareX / 2);
    else if (align & Qt::AlignRight) rect.setLeft(rect.left() + spareX);
    rect.setWidth(text.width());
    label->setGeometry(rect);
}

void CLinkLabel::OnClicked() {
    SetState(Active);
    // Paints at once, so the active colour shows before GotoUrl runs; update() would wait for the
    // event loop.
    if (QLabel* label = Label()) label->repaint();
    // The warning names the address, which the user may then open by hand.
    if (GotoUrl(m_url, SW_SHOW) <= 32)
        AfxMessageBox(AfxLoadString(IDS_LINK_OPEN_FAILED) + "\n\n" + m_url, MB_ICONWARNING);
    // Set after a failed attempt as well.
    SetState(Visited);
}

int CLinkLabel::GotoUrl(const QString& url, int) {
    const std::string target = WithScheme(url).toStdString();
    const int shell = ShellOpen(target);
    // Results above 32 mean success, as with ShellExecute. If the registry lookups below find
    // nothing, the caller gets this first failure code.
    if (shell > 32) return shell;
    const std::optional<std::string> htmlClass = ClassesRootDefault(".htm");
    if (!htmlClass) return shell;
    // The default value of .htm names a class, and the open command is stored under that class.
    const std::optional<std::string> command = ClassesRootDefault(*htmlClass + "\\shell\\open\\command");
    if (!command) return shell;
    // The browser's command without its "%1": the url follows as one argument
    // of its own, so nothing in it is ever read as part of the command.
    size_t cut = command->find("\"%1\"");
    // The quoted form is tried first so that no opening quote is left at the end. Everything from
    // the placeholder on is dropped; with no placeholder, cut is npos and the whole command is
    // kept.
    if (cut == std::string::npos) cut = command->find("%1");
    std::vector<std::string> argv = SplitCommandLine(std::string_view(*command).substr(0, cut));
    if (argv.empty()) return ERROR_BAD_FORMAT;
    argv.push_back(target);
    return StartProgram(argv);
}
