// The splash screen: a picture shown while the main frame is being made. The
// frame creates it modeless from template 254, makes it topmost and shows
// it, and destroys its window when the gallery has started.
#pragma once

#include "PictureDialog.h"

class CSplashScreen : public CPictureDialog {
public:
    explicit CSplashScreen(CWnd* pParentWnd = nullptr);
    BOOL OnInitDialog() override;

protected:
    void OnPaint(QPainter& painter) override;
};
