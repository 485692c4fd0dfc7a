// The Project Window: the fixed-size bar docked at the upper left of the
// main frame, hosting the Project Window dialog scaled by a zoom factor. The
// frame talks only to the bar, which forwards to its dialog.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>

#include "FixedControlBar.h"
#include "ProjectWindowDialog.h"

class CProjectWindowBar : public CFixedControlBar {
public:
    // The dialog's preview runs on `cpuPath`; `mixer` as for the dialog.
    explicit CProjectWindowBar(int32_t cpuPath = CPU_PATH_GENERIC, MixerBackend* mixer = nullptr);
    ~CProjectWindowBar() override;

    // The base bar, then the dialog as its child; the base rectangle is the
    // client area less 15 pixels at the bottom. FALSE when either fails.
    BOOL Create(const QString& windowName, CWnd* pParentWnd, int width, int height, UINT nID, DWORD dwStyle);
    // The same; the extra argument is ignored, as the base bar ignores it.
    BOOL Create(const QString& windowName, CWnd* pParentWnd, int width, int height, UINT, UINT nID,
                DWORD dwStyle) {
        return Create(windowName, pParentWnd, width, height, nID, dwStyle);
    }

    // The zoomed base rectangle, 15 pixels higher: base width x zoom, base
    // height x zoom + 15, each product truncated.
    QSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;

    void SetModel(FaceModel* model) { m_dialog.SetModel(model); }
    void SetShowData(ShowData* show) { m_dialog.SetShowData(show); }
    void SetShowPackage(const ShowPackage* package) { m_dialog.SetShowPackage(package); }
    void SetOwner(CWnd* owner) { m_dialog.SetOwner(owner); }

    BOOL IsHeadLocked() const { return m_dialog.IsHeadLocked(); }
    BOOL IsAnimationLocked() const { return m_dialog.IsAnimationLocked(); }
    BOOL IsMuted() const { return m_dialog.IsMuted(); }
    void ToggleHeadLock() { m_dialog.ToggleHeadLock(); }
    void ToggleAnimationLock() { m_dialog.ToggleAnimationLock(); }

    // Template size in dialog units, bar size in pixels.
    void FitToTemplate(int templateWidth, int templateHeight, int barWidth, int barHeight) {
        m_dialog.FitToTemplate(templateWidth, templateHeight, barWidth, barHeight);
    }
    // Bar and dialog take the factor; the dialog moves to the zoomed base
    // rectangle enlarged by 15 pixels at the bottom.
    void SetZoom(double zoom);
    double GetZoom() const { return m_dZoom; }
    const QRect& GetBaseRect() const { return m_baseRect; }

    void Play() { m_dialog.Play(); }
    void Stop() { m_dialog.Stop(); }
    void SpeechTest() { m_dialog.SpeechTest(); }
    void BlinkTest() { m_dialog.BlinkTest(); }
    void HeadMotionTest() { m_dialog.HeadMotionTest(); }
    void ToggleMute() { m_dialog.ToggleMute(); }

    // Command-UI updates of 33038, 33039, 33040..33042 and 33045: disabled
    // while the bar has no window, else as the dialog decides.
    void OnUpdatePlay(CCmdUI* pCmdUI);
    void OnUpdateStop(CCmdUI* pCmdUI);
    void OnUpdateTest(CCmdUI* pCmdUI);
    void OnUpdateMute(CCmdUI* pCmdUI);

    CProjectWindowDialog& GetDialog() { return m_dialog; }

private:
    // WM_SIZE: the dialog over the zoomed base rectangle plus 15 pixels.
    void OnSize();
    QRect DialogRect() const;
    bool Forward(CCmdUI* pCmdUI);

    CProjectWindowDialog m_dialog;
    QRect m_baseRect;
    double m_dZoom = 1.0;
    std::unique_ptr<QObject> m_sizeHooks;
};
