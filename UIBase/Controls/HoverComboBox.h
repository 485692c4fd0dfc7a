// A combo box with a flat border that lights up while the mouse is over it,
// and a variant that can be locked behind a text. Moving the mouse starts a
// 10-ms timer that watches the cursor: inside, the combo is drawn raised;
// pressed, pushed; outside, flat again and the timer stops. One hover flag
// serves every combo of the program, so a combo lights only once the one
// lit before has seen the cursor leave. Qt paints only in paint events: the
// timer picks the border and asks for a repaint.
#pragma once

#include <QColor>
#include <QComboBox>
#include <QRect>
#include <QString>
#include <memory>

#include "ControlWnd.h"

class QLabel;
class QPainter;

inline constexpr UINT kHoverTimerId = 1;
inline constexpr int kHoverTimerMs = 10;

class CHoverComboBox : public CControlOf<QComboBox> {
public:
    enum BorderKind { Flat = 1, Raised = 2, Pushed = 4 };

    // A new drop-down list combo (CBS_DROPDOWN makes it editable) at rect.
    BOOL Create(DWORD dwStyle, const QRect& rect, CWnd* pParentWnd, UINT nID);
    QComboBox* GetComboBox() const { return GetControl(); }

    // The border to draw: the kind and the outer frame's two colours.
    void DrawBorder(int kind, const QColor& topLeft, const QColor& bottomRight);
    int GetBorderKind() const { return m_kind; }

    void OnMouseMove();
    void OnLButtonDown();
    void OnLButtonUp();
    void OnTimer(UINT nIDEvent);

    // The program's hover flag: set while a combo is drawn lit.
    static bool IsHoverLit() { return s_hover != 0; }

protected:
    void PreSubclassWindow() override;

private:
    friend class HoverComboHooks;
    void PaintBorder(QPainter& painter) const;
    bool CursorInside() const;

    static unsigned char s_hover;
    unsigned char m_bPressed = 0;
    int m_kind = Flat;
    QColor m_topLeft, m_bottomRight;
};

// Locked, the combo is disabled and a text lies over it; unlocked, the text
// is hidden and the combo enabled.
class CLockableComboBox : public CHoverComboBox {
public:
    // Lays the overlay (a static text, id 0xFFFF) over the whole combo, on
    // top, in the font of the combo's parent, showing the text held so far;
    // then text becomes the overlay text. 1, or 0 when it cannot be made.
    int CreateOverlay(const QString& text);
    void SetLocked(BOOL locked);
    BOOL IsLocked() const { return m_bLocked; }
    QLabel* GetOverlay() const;

private:
    BOOL m_bLocked = TRUE;
    QString m_overlayText;
    std::unique_ptr<CWnd> m_overlay;
};
