// A static text that behaves as a web link: coloured by its state (normal,
// being opened, visited), underlined, as wide and high as its text, with the
// link cursor and its target as tool tip. A click opens the target (a bare
// address made a web or mail link) with the desktop's program for it, else
// with the browser registered for ".htm" pages; a link that cannot be
// opened shows a warning and is visited all the same. The state is never
// reset.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

#include "ColorRef.h"
#include <QLabel>

#include "ControlWnd.h"

inline constexpr UINT IDS_LINK_OPEN_FAILED = 33019;
inline constexpr UINT IDC_LINK_CURSOR = 255;

class CLinkLabel : public CControlOf<QLabel> {
public:
    enum State { Normal = 0, Active = 1, Visited = 2 };
    static constexpr COLORREF kNormalColor = 0xEE0000;   // blue 238
    static constexpr COLORREF kActiveColor = 0x0000FF;   // red 255
    static constexpr COLORREF kVisitedColor = 0x8B1A55;  // red 85, green 26, blue 139

    // A new label; SS_CENTER, SS_RIGHT and SS_CENTERIMAGE place the text.
    BOOL Create(const QString& text, DWORD style, const QRect& rect, CWnd* pParentWnd, UINT nID);

    void SetUrl(const QString& url);
    const QString& GetUrl() const { return m_url; }
    void SetState(int state);
    int GetState() const { return m_state; }
    void SetUnderline(BOOL underline);

    // Opens url, a bare web address with "http://" before it and a bare mail
    // address with "mailto:"; the answer is the shell's (above 32: success).
    int GotoUrl(const QString& url, int nShowCmd);

    // The click: active, open, warn on failure, visited.
    void OnClicked();

protected:
    void PreSubclassWindow() override;

private:
    QLabel* Label() const { return GetControl(); }
    void SizeToText();
    // The colour and font of the state, as WM_CTLCOLOR sets them.
    void CtlColor();

    QString m_url;
    int m_state = Normal;
    bool m_underline = true;
    bool m_sizeToText = true;
    QFont m_font;
    QFont m_underlineFont;
};
