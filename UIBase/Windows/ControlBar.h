// Control bars of a frame, and the toolbar made from a toolbar resource and
// the bitmap strip of the same id (one image per button, magenta 0xFF00FF
// transparent). A button's tool tip and status prompt come from the string
// of its command id ("prompt\ntip"). A button can be turned into a
// separator of a given width that holds a control (a combo box, a slider).
#pragma once

#include <QIcon>
#include <QImage>
#include <QRect>
#include <initializer_list>
#include <vector>

#include "BarStyles.h"
#include "Wnd.h"

class CFrameWnd;
class QAction;
class QToolBar;

inline constexpr UINT TBBS_BUTTON = 0x0000;
inline constexpr UINT TBBS_SEPARATOR = 0x0001;
inline constexpr UINT AFX_IDW_TOOLBAR = 0xE800;

class CControlBar : public CWnd {
public:
    ~CControlBar() override;
    // Brings the bar's items up to date against the target's update handlers.
    virtual void OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler) = 0;
    void DetachFromFrame() { m_pDockSite = nullptr; }

protected:
    CFrameWnd* m_pDockSite = nullptr;
};

class CToolBar : public CControlBar {
public:
    // In a frame the bar docks at the top; in any other window it is a child.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
    BOOL LoadToolBar(UINT nIDResource);
    // Images shown while the mouse is over a button, cut from a strip.
    BOOL SetHotImages(UINT nIDBitmap);
    // The picture of button nID while it is checked, with the mouse over it
    // or not, cut from a strip of the bar's images.
    BOOL SetCheckedImage(UINT nID, UINT nIDBitmap);

    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nID) const;
    void GetItemRect(int nIndex, QRect* rect) const;
    // TBBS_SEPARATOR with iImage as its width makes the button a place of that
    // width under id nID.
    void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
    QWidget* GetButtonHost(int nIndex) const;  // the place a separator holds
    QAction* GetButtonAction(int nIndex) const;
    QToolBar* GetToolBar() const;

    void OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler) override;

    // The images of a strip of buttons of that size; magenta is transparent.
    static std::vector<QImage> CutStrip(const QImage& strip, int width, int height);

private:
    struct Button {
        UINT id = 0;
        UINT style = TBBS_BUTTON;
        QAction* action = nullptr;
        QWidget* host = nullptr;
    };
    void OnButton(UINT id);
    // Adds the strip's images to the buttons' icons in the modes and state
    // given: to every button, or only to button onlyId when it is not 0.
    BOOL AddImages(UINT nIDBitmap, std::initializer_list<QIcon::Mode> modes, QIcon::State state, UINT onlyId);

    std::vector<Button> m_buttons;
    int m_width = 16, m_height = 15;
};
