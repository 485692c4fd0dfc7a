// A dialog that is a picture: the bitmap of a resource id, the window as
// large as the bitmap (400 x 300 while none has loaded) and centred, without
// a frame of its own. The base of the About box and the splash screen.
#pragma once

#include <QImage>
#include <QSize>
#include <memory>

#include "Dialog.h"

class QPainter;

class CPictureDialog : public CDialog {
public:
    ~CPictureDialog() override;

    void SetBitmapId(UINT nID) { m_nBitmapId = nID; }
    UINT GetBitmapId() const { return m_nBitmapId; }
    QSize GetPictureSize() const { return QSize(m_width, m_height); }

    // The dialog's own initialisation; from here on the window's paint,
    // click and key events reach the handlers below.
    BOOL OnInitDialog() override;

protected:
    CPictureDialog(UINT nIDTemplate, CWnd* pParentWnd);

    // Loads the bitmap; when it loads its size becomes the window's. Then
    // the window goes to (0, 0) with that size and is centred.
    void PlacePicture();
    // The bitmap at (0, 0), as much of it as size covers.
    void DrawPicture(QPainter& painter, const QSize& size) const;
    void ReleasePicture() { m_bitmap = QImage(); }

    virtual void OnPaint(QPainter& painter) = 0;
    virtual void OnLButtonUp() {}
    virtual void OnKeyDown() {}
    virtual void OnKeyUp() {}

    QImage m_bitmap;
    UINT m_nBitmapId = 0;
    int m_width = 400;
    int m_height = 300;

private:
    friend class PictureWindowEvents;
    std::unique_ptr<QObject> m_events;
};

// Centres a top-level window over its owner when that is shown, else on its
// screen's work area.
void CenterWindow(QWidget* window);
