// The speaker volume slider and the toolbar that carries it. The slider keeps
// the trackbar's range 0..100, never takes the focus and draws its channel
// as a wedge that rises to the right; its thumb and tics are the style's.
// Every scroll notification reaches its parent as WM_HSCROLL; the toolbar
// turns those of control 100 into WM_VOLUME_SLIDER posted to its own parent.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSlider>
#include <array>

#include "ControlWnd.h"
#include "HostedBars.h"

inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VOLUME_SLIDER = 0x7500;
inline constexpr UINT IDC_VOLUME_SLIDER_CTRL = 100;

// Trackbar scroll codes and styles.
inline constexpr UINT TB_LINEUP = 0;
inline constexpr UINT TB_LINEDOWN = 1;
inline constexpr UINT TB_PAGEUP = 2;
inline constexpr UINT TB_PAGEDOWN = 3;
inline constexpr UINT TB_THUMBPOSITION = 4;
inline constexpr UINT TB_THUMBTRACK = 5;
inline constexpr UINT TB_TOP = 6;
inline constexpr UINT TB_BOTTOM = 7;
inline constexpr DWORD TBS_VERT = 0x0002;
inline constexpr DWORD TBS_BOTH = 0x0008;
inline constexpr DWORD TBS_NOTICKS = 0x0010;
inline constexpr DWORD TBS_ENABLESELRANGE = 0x0020;

class CVolumeSlider : public CControlOf<QSlider> {
public:
    // A new slider at rect in the coordinates of host (the parent's window
    // when null, or a toolbar's separator place); pParentWnd gets its
    // notifications.
    BOOL Create(DWORD dwStyle, const QRect& rect, CWnd* pParentWnd, UINT nID, QWidget* host = nullptr);

    int GetPos() const;
    void SetPos(int nPos);
    QSlider* GetSliderCtrl() const { return GetControl(); }
    // The channel the thumb runs in, in the slider's coordinates.
    QRect GetChannelRect() const;

    // The channel's wedge: highlight from the bottom-left to the bottom-right
    // and the top-right corner, shadow from there back to the bottom-left.
    static std::array<QPoint, 3> ChannelWedge(const QRect& channel);

protected:
    void PreSubclassWindow() override;

private:
    friend class VolumeSliderHooks;
    void OnAction(int action);
    void OnCustomDraw();
};

class CSliderToolBar : public CHostedToolBar {
public:
    CVolumeSlider m_wndSlider;

    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);

private:
    LRESULT OnHScrollMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
