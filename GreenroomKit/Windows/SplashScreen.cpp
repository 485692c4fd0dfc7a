/*
 * Fits the splash window to its bitmap when an id is set, and paints the picture across the
 * window.
 */
#include "SplashScreen.h"

#include <QPainter>
#include <QWidget>

#include "ResourceIds.h"

CSplashScreen::CSplashScreen(CWnd* pParentWnd) : CPictureDialog(IDD_SPLASH, pParentWnd) {}

BOOL CSplashScreen::OnInitDialog() {
    CPictureDialog::OnInitDialog();
    if (m_nBitmapId) PlacePicture();
    return TRUE;
}

void CSplashScreen::OnPaint(QPainter& painter) {
    DrawPicture(painter, GetWidget()->size());
}
