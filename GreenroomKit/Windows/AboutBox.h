// The About box: a picture with two painted texts, two web links and a close
// button, run modally. It closes with OK on the button, on a click anywhere on
// the picture and on a key that is both pressed and released while it is open
// (a key still held from before it opened does not close it).
#pragma once

#include <QFont>
#include <QLocale>
#include <QPoint>
#include <QString>

#include "LinkLabel.h"
#include "PictureDialog.h"

inline constexpr int kAboutLinkWidth = 200;
inline constexpr int kAboutLinkHeight = 13;

// The fonts of the two texts for the screen's vertical resolution and the
// user's interface language.
struct AboutBoxFonts {
    QFont first;
    QFont second;
};
AboutBoxFonts ChooseAboutBoxFonts(int dpiY, QLocale::Language uiLanguage);

class CAboutBox : public CPictureDialog {
public:
    explicit CAboutBox(CWnd* pParentWnd = nullptr);

    void SetShowLinks(BOOL show) { m_bShowLinks = show; }
    void SetFirstLink(const QString& text, int x, int y);
    void SetSecondLink(const QString& text, int x, int y);
    void SetFirstText(const QString& text) { m_firstText = text; }
    void SetSecondText(const QString& text) { m_secondText = text; }

    BOOL OnInitDialog() override;

    CLinkLabel& GetFirstLink() { return m_firstLinkLabel; }
    CLinkLabel& GetSecondLink() { return m_secondLinkLabel; }

protected:
    void OnPaint(QPainter& painter) override;
    void OnLButtonUp() override;
    void OnKeyDown() override { m_bKeyDown = TRUE; }
    void OnKeyUp() override;

private:
    struct Link {
        QString text;
        QPoint position;
    };
    void PlaceLink(CLinkLabel& label, const Link& link);
    void PlaceCloseButton();

    CLinkLabel m_firstLinkLabel;
    CLinkLabel m_secondLinkLabel;
    QString m_firstText;
    QString m_secondText;
    Link m_firstLink;
    Link m_secondLink;
    BOOL m_bShowLinks = FALSE;
    BOOL m_bKeyDown = FALSE;
};
