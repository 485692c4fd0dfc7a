// A device context over a QPainter, with the drawing calls the list controls'
// custom drawing is written in. Lines follow the GDI rule: LineTo draws up to
// the end point without it, and moves the current position there.
#pragma once

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QString>
#include <vector>

#include "ListViewTypes.h"

class QPainter;

// DrawText formats.
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_NOPREFIX = 0x0800;
inline constexpr UINT DT_END_ELLIPSIS = 0x8000;

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

class CDC {
public:
    explicit CDC(QPainter* painter) : painter_(painter) {}
    QPainter* Painter() const { return painter_; }

    int SaveDC();
    BOOL RestoreDC(int saved);

    // The pen (Qt::NoPen for the null pen) and brush in use; each returns the former.
    QPen SelectPen(const QPen& pen);
    QBrush SelectBrush(const QBrush& brush);
    QFont SelectFont(const QFont& font);
    COLORREF SetTextColor(COLORREF colour);
    COLORREF SetBkColor(COLORREF colour);
    int SetBkMode(int mode);

    QPoint MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    void FillRect(const CRect& rect, const QBrush& brush);
    void FillSolidRect(const CRect& rect, COLORREF colour);
    // Height of the text drawn.
    int DrawText(const QString& text, const CRect& rect, UINT format);
    int GetTextWidth(const QString& text) const;

private:
    QPainter* painter_;
    QPen pen_{Qt::black, 0};
    QPoint current_;
    COLORREF textColour_ = 0;
    COLORREF bkColour_ = RGB(255, 255, 255);
    int bkMode_ = OPAQUE;
    struct Saved {
        QPen pen;
        QPoint current;
        COLORREF text, bk;
        int bkMode;
    };
    std::vector<Saved> saved_;
};

// A solid pen of width 0: one pixel wide, whatever the scale.
inline QPen SolidPen(COLORREF colour) {
    QPen pen(ColorOf(colour), 0);
    pen.setCosmetic(true);
    return pen;
}
