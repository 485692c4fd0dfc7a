/*
 * Turns a toolbar resource and its image strip into a QToolBar and keeps one Button record per
 * resource entry, which the index-based methods work on. Create has to come first, since
 * LoadToolBar fails without a widget; LoadToolBar then fills m_buttons and the image size that the
 * hot and checked images are cut by. A click runs the button's command through the docking frame,
 * or through the parent when there is none. In the other direction, OnUpdateCmdUI passes each
 * button to the target's update handlers. Frame and bar point at each other, so whichever goes
 * first has to unhook itself.
 */
#include "ControlBar.h"

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QPixmap>
#include <QToolBar>
#include <QWidgetAction>

#include "AfxResources.h"
#include "CmdUI.h"
#include "FrameWnd.h"
#include "ResourceLibrary.h"
#include "ShownText.h"

namespace {

// Buttons and the places made by SetButtonInfo share this: 16 x 15 images give buttons of 23 x 22.
constexpr int kButtonExtra = 7;  // a button's size beyond its image's, each way

}  // namespace

CControlBar::~CControlBar() {
    // The frame holds a plain pointer to the bar, which would dangle if it were not taken off
    // here. When the frame's window went first, DetachFromFrame has already cleared m_pDockSite.
    if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
}

QToolBar* CToolBar::GetToolBar() const {
    return qobject_cast<QToolBar*>(GetWidget());
}

// The style argument is not used. FALSE means that the parent has no window yet, and nothing has
// been changed by then.
BOOL CToolBar::Create(CWnd* pParentWnd, DWORD, UINT nID) {
    if (!pParentWnd || !pParentWnd->GetWidget()) return FALSE;
    m_pParent = pParentWnd;
    m_nID = nID;
    auto* bar = new QToolBar(pParentWnd->GetWidget());
    bar->setMovable(false);
    Attach(bar, true);
    if (auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd); frame && frame->GetMainWindow()) {
        frame->GetMainWindow()->addToolBar(Qt::TopToolBarArea, bar);
        // The two links belong together: the frame's list brings the bar its updates, and
        // m_pDockSite lets the destructor take the bar off that list.
        frame->AddControlBar(this);
        m_pDockSite = frame;
    }
    return TRUE;
}

std::vector<QImage> CToolBar::CutStrip(const QImage& strip, int width, int height) {
    std::vector<QImage> images;
    if (strip.isNull() || width <= 0 || height <= 0) return images;
    // The magenta is cleared in a copy, so the caller's strip stays as it was. The test leaves out
    // the alpha byte, and a pixel of 0 is fully transparent.
    QImage argb = strip.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if ((row[x] & 0xFFFFFF) == 0xFF00FF) row[x] = 0;
        }
    }
    // Whole images alone are taken: a strip 50 wide cut by 16 gives those at 0, 16 and 32, and the
    // last 2 columns are dropped.
    for (int x = 0; x + width <= argb.width(); x += width) images.push_back(argb.copy(x, 0, width, height));
    return images;
}

BOOL CToolBar::LoadToolBar(UINT nIDResource) {
    QToolBar* bar = GetToolBar();
    const ResourceLibrary* resources = AfxGetResourceHandle();
    if (!bar || !resources) return FALSE;
    const auto layout = resources->LoadToolBar(nIDResource);
    if (!layout) return FALSE;
    // Kept in members because AddImages cuts later strips by the same size.
    m_width = layout->width;
    m_height = layout->height;
    bar->setIconSize(QSize(m_width, m_height));
    const std::vector<QImage> images = CutStrip(resources->LoadBitmap(nIDResource), m_width, m_height);
    bar->clear();
    m_buttons.clear();
    // Counts images apart from entries, as a separator has none: ids 100, 0, 101 take image 0,
    // nothing and image 1. A button past the end of the strip gets no icon.
    size_t image = 0;
    for (uint16_t id : layout->ids) {
        Button button;
        button.id = id;
        if (id == 0) {
            button.style = TBBS_SEPARATOR;
            button.action = bar->addSeparator();
        } else {
            button.action = bar->addAction(QString());
            button.action->setData(id);
            if (image < images.size()) button.action->setIcon(QIcon(QPixmap::fromImage(images[image])));
            ++image;
            const QString text = resources->LoadString(id).value_or(QString());
            button.action->setStatusTip(text.section('\n', 0, 0));
            // "Opens a file\nOpen" gives the prompt "Opens a file" and the tip "Open"; a string
            // without a line feed serves as both.
            button.action->setToolTip(ToolTipAsWritten(text.contains('\n') ? text.section('\n', 1) : text));
            QObject::connect(button.action, &QAction::triggered, bar, [this, id] { OnButton(id); });
            // As large as MFC makes a toolbar's buttons, the image and 7
            // pixels each way: a bar holds what it holds there (Qt's style
            // makes them wider, and a narrow bar hides the rest in a menu).
            if (QWidget* widget = bar->widgetForAction(button.action))
                widget->setFixedSize(m_width + kButtonExtra, m_height + kButtonExtra);
        }
        m_buttons.push_back(button);
    }
    return TRUE;
}

BOOL CToolBar::SetHotImages(UINT nIDBitmap) {
    return AddImages(nIDBitmap, {QIcon::Active}, QIcon::Off, 0);
}

BOOL CToolBar::SetCheckedImage(UINT nID, UINT nIDBitmap) {
    return AddImages(nIDBitmap, {QIcon::Normal, QIcon::Active}, QIcon::On, nID);
}

// Needs the buttons of LoadToolBar. Places made by SetButtonInfo count as separators and take no
// image, so calling this before or after that decides which image the later buttons get.
BOOL CToolBar::AddImages(UINT nIDBitmap, std::initializer_list<QIcon::Mode> modes, QIcon::State state,
                         UINT onlyId) {
    const ResourceLibrary* resources = AfxGetResourceHandle();
    if (!resources) return FALSE;
    const std::vector<QImage> images = CutStrip(resources->LoadBitmap(nIDBitmap), m_width, m_height);
    if (images.empty()) return FALSE;
    size_t image = 0;  // separators have none
    for (Button& button : m_buttons) {
        if (button.style & TBBS_SEPARATOR) continue;
        if (image >= images.size()) break;
        // The image is used up before the id is compared, so that a single button still gets the
        // picture at its own position in the strip.
        const QPixmap picture = QPixmap::fromImage(images[image++]);
        if (onlyId != 0 && button.id != onlyId) continue;
        // icon() returns a copy, to which the pictures are added beside those already there; the
        // action shows them once it is set back.
        QIcon icon = button.action->icon();
        for (QIcon::Mode mode : modes) icon.addPixmap(picture, mode, state);
        button.action->setIcon(icon);
    }
    return TRUE;
}

UINT CToolBar::GetItemID(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<size_t>(nIndex)].id : 0;
}

// The first match wins, so id 0 finds the first plain separator.
int CToolBar::CommandToIndex(UINT nID) const {
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i].id == nID) return static_cast<int>(i);
    }
    return -1;
}

QAction* CToolBar::GetButtonAction(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<size_t>(nIndex)].action : nullptr;
}

QWidget* CToolBar::GetButtonHost(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<size_t>(nIndex)].host : nullptr;
}

void CToolBar::GetItemRect(int nIndex, QRect* rect) const {
    QToolBar* bar = GetToolBar();
    QAction* action = GetButtonAction(nIndex);
    *rect = bar && action ? bar->actionGeometry(action) : QRect();
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage) {
    QToolBar* bar = GetToolBar();
    if (!bar || nIndex < 0 || nIndex >= GetCount()) return;
    Button& button = m_buttons[static_cast<size_t>(nIndex)];
    button.id = nID;
    if (!(nStyle & TBBS_SEPARATOR)) {
        button.action->setData(nID);
        return;
    }
    // A place of the given width where the caller puts its control.
    auto* host = new QWidget(bar);
    host->setFixedSize(iImage, m_height + kButtonExtra);
    // Inserting before the old action and then removing that one keeps the position in the bar, so
    // indexes stay valid. The toolbar takes ownership of host.
    QAction* place = bar->insertWidget(button.action, host);
    bar->removeAction(button.action);
    if (button.style != TBBS_SEPARATOR) button.action->deleteLater();
    button.action = place;
    button.host = host;
    button.style = nStyle;
}

void CToolBar::OnButton(UINT id) {
    if (m_pDockSite) {
        m_pDockSite->RunUserCommand(id);
    } else if (m_pParent) {
        AfxRunUserCommand(m_pParent, id);
    }
}

void CToolBar::OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler) {
    for (Button& button : m_buttons) {
        if (button.style & TBBS_SEPARATOR) continue;
        CCmdUI ui(button.action, button.id);
        ui.DoUpdate(target, disableIfNoHandler);
    }
}
