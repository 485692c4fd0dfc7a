// A window: a command target over one Qt widget. Messages posted to it travel
// as AfxMessageEvent to the widget, so a message posted to a window that is
// destroyed before it arrives is dropped with it. A window has a handle
// (HWND) that other threads may post to; the handle dies with the widget.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <map>
#include <memory>
#include <string>

#include "CmdTarget.h"

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;   // WM_KEYDOWN or WM_SYSKEYDOWN for keys
    WPARAM wParam = 0;  // the virtual key
    LPARAM lParam = 0;
    QEvent* event = nullptr;
    QWidget* target = nullptr;
};

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    ~CWnd() override;

    // Makes `widget` this window's; with `owned` the window deletes it on
    // DestroyWindow. The widget tells its window its messages from now on.
    void Attach(QWidget* widget, bool owned);
    QWidget* Detach();
    QWidget* GetWidget() const { return m_widget.data(); }
    HWND GetSafeHwnd() const { return m_widget ? m_hWnd : nullptr; }
    static CWnd* FromWidget(const QWidget* widget);     // the window of exactly this widget
    static CWnd* FromHandle(HWND hwnd);                  // UI thread only
    // The nearest window at or above `widget`.
    static CWnd* FindOwningWindow(const QWidget* widget);

    virtual BOOL DestroyWindow();

    // Queued: handled after the events before it; FALSE without a window.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, std::string value = {});
    // At once, on the caller's (the user-interface) thread.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, std::string value = {});

    // Message handling: WM_COMMAND to OnCommand, WM_NOTIFY to OnNotify, others
    // to the message map; DefWindowProc for what nobody handled.
    virtual LRESULT WindowProc(const AfxMessage& message);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(const AfxMessage& message);
    virtual BOOL PreTranslateMessage(MSG* msg);

    // Child controls by id (dialogs register theirs).
    CWnd* GetDlgItem(int nID) const;
    QWidget* GetDlgItemWidget(int nID) const;
    void SetDlgItemText(int nID, const QString& text);
    QString GetDlgItemText(int nID) const;
    void CheckDlgButton(int nID, UINT check);
    UINT IsDlgButtonChecked(int nID) const;

    void SetWindowText(const QString& text);
    QString GetWindowText() const;
    BOOL ShowWindow(int nCmdShow);
    BOOL EnableWindow(BOOL enable = TRUE);
    // A top-level window behind a running modal window reads as disabled.
    BOOL IsWindowEnabled() const;
    BOOL IsWindowVisible() const;
    void MoveWindow(int x, int y, int width, int height);
    UINT GetDlgCtrlID() const { return m_nID; }

    CWnd* GetParent() const { return m_pParent; }
    void SetParentWnd(CWnd* parent) { m_pParent = parent; }

protected:
    // Registers a child control under its id; the window keeps the wrapper.
    CWnd* AddControl(UINT nID, QWidget* widget);
    void ClearControls();

    CWnd* m_pParent = nullptr;
    UINT m_nID = 0;

private:
    friend class CWndEventHook;
    void ForgetWidget();

    QPointer<QWidget> m_widget;
    HWND m_hWnd = nullptr;
    bool m_owned = false;
    std::unique_ptr<QObject> m_hook;
    std::map<UINT, std::unique_ptr<CWnd>> m_controls;
};

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_RESTORE = 9;

inline constexpr UINT BST_UNCHECKED = 0;
inline constexpr UINT BST_CHECKED = 1;
inline constexpr UINT BST_INDETERMINATE = 2;

// Posts to a window by handle from any thread: FALSE (and nothing posted)
// when that window no longer exists.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0, std::string value = {});
// Sends to a window on the user-interface thread; 0 when it does not exist
// or the caller is another thread.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0, std::string value = {});
// Sends the message to every window below wnd's, as MFC's idle step does
// with WM_IDLEUPDATECMDUI.
void SendMessageToDescendants(CWnd* wnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL IsWindow(HWND hwnd);
