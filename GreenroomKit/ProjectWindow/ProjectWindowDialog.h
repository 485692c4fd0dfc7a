// The dialog inside the Project Window: the live head preview, the head and
// waveform pictures, the two lock buttons, the button that hands the preview
// to the authoring program, and a toolbar with play, stop, the three tests,
// mute and the speaker volume slider. It lays its children out at a zoom of
// their template places and tells its owner about the buttons by posted
// messages. The model, show data, package and owner are borrowed.
#pragma once

#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "BitmapToggleButton.h"
#include "CpuPath.h"
#include "Dialog.h"
#include "MessageBoxSink.h"
#include "MixerVolume.h"
#include "PictureWnd.h"
#include "ShowPlayback.h"
#include "VolumeSlider.h"

class CCmdUI;
class CHeadView;

// Posted to the owner (wParam and lParam 0).
inline constexpr UINT WM_PROJWIN_EDIT_PREVIEW = 0x6401;
inline constexpr UINT WM_PROJWIN_HEAD_LOCK = 0x6402;
inline constexpr UINT WM_PROJWIN_ANIMATION_LOCK = 0x6403;

// The preview's control id.
inline constexpr UINT IDC_PROJECT_PREVIEW = 1;

class CProjectWindowDialog : public CDialog {
public:
    // The preview uses the software renderer on `cpuPath`; volume and mute go
    // to `mixer` (the system mixer when null), which must outlive the dialog.
    explicit CProjectWindowDialog(int32_t cpuPath = CPU_PATH_GENERIC, MixerBackend* mixer = nullptr);
    // Closes the stream, releases the device, deletes the temporary wave.
    ~CProjectWindowDialog() override;

    BOOL OnInitDialog() override;
    // A window inside a bar: Enter and Escape do not end it.
    void OnOK() override {}
    void OnCancel() override {}

    void SetModel(FaceModel* model);
    void SetShowData(ShowData* show);
    void SetShowPackage(const ShowPackage* package) { m_pShowPackage = package; }
    const ShowPackage* GetShowPackage() const { return m_pShowPackage; }
    void SetOwner(CWnd* owner) { m_pOwner = owner; }

    BOOL IsHeadLocked() const;
    BOOL IsAnimationLocked() const;
    BOOL IsMuted() const { return m_bMuted; }
    void ToggleHeadLock();
    void ToggleAnimationLock();

    // The six places scaled from the template's size in dialog units to the
    // bar's size in pixels, then laid out at that size.
    void FitToTemplate(int templateWidth, int templateHeight, int barWidth, int barHeight);
    // The children at their places times the zoom from now on.
    void SetZoom(double zoom);
    double GetZoom() const { return m_dZoom; }
    // WM_SIZE: every child at its place times the zoom (each coordinate
    // truncated), the toolbar along the bottom.
    void OnSize(int cx, int cy);

    void Play();
    void Stop();
    void SpeechTest();
    void BlinkTest();
    void HeadMotionTest();
    // Swaps the toolbar's hot images and sets the speakers' mute.
    void ToggleMute();

    void OnUpdatePlay(CCmdUI* pCmdUI);
    void OnUpdateStop(CCmdUI* pCmdUI);
    void OnUpdateTest(CCmdUI* pCmdUI);  // 33040..33042
    void OnUpdateMute(CCmdUI* pCmdUI);

    // The tip of a button of the toolbar (at most 79 characters); empty for
    // any other id.
    QString GetToolTipText(UINT nID) const;

    CHeadView* GetPreview() const { return m_pPreview; }
    CPictureWnd* GetHeadPicture() const { return m_pHeadPicture; }
    CPictureWnd* GetWavePicture() const { return m_pWavePicture; }
    CBitmapToggleButton* GetHeadLock() const { return m_pHeadLock; }
    CBitmapToggleButton* GetAnimationLock() const { return m_pAnimationLock; }
    CSliderToolBar& GetToolBar() { return m_wndToolBar; }
    CShowPlayback& GetPlayback() { return m_playback; }
    // The hot-image strip the toolbar shows now (0 before it has one).
    UINT GetHotImagesId() const { return m_nHotImages; }

    // The places at zoom 1: preview, head picture, waveform picture, head
    // lock, animation lock, button 1083.
    enum Place { PreviewPlace, HeadPicturePlace, WavePicturePlace, HeadLockPlace, AnimationLockPlace,
                 EditPreviewPlace, PlaceCount };
    const QRect& GetPlace(Place place) const { return m_places[place]; }
    QWidget* GetPlaceWidget(Place place) const;

private:
    BOOL CreateToolBar();
    BOOL CreateVolumeSlider();
    CBitmapToggleButton* CreateLockButton(UINT nID, Place place);
    CPictureWnd* CreatePicture(UINT placeholderId, int32_t mode, const QString& title, Place place);
    BOOL SetHotImages(UINT nIDBitmap);
    void PositionToolBar();
    void PostToOwner(UINT message);

    void OnEditPreview();
    void OnHeadLockClicked();
    void OnAnimationLockClicked();
    LRESULT OnVolumeSlider(WPARAM wParam, LPARAM lParam);

    HeadPlayer* GetPlayer() const;
    bool PreviewShown() const;
    // The buttons' update when the player's state changed since the last frame.
    void OnPreviewFrameShown();

    const int32_t m_cpuPath;
    BOOL m_bMuted = FALSE;
    CSliderToolBar m_wndToolBar;
    UINT m_nHotImages = 0;
    CHeadView* m_pPreview = nullptr;  // children of the dialog's window
    CPictureWnd* m_pHeadPicture = nullptr;
    CPictureWnd* m_pWavePicture = nullptr;
    CBitmapToggleButton* m_pHeadLock = nullptr;
    CBitmapToggleButton* m_pAnimationLock = nullptr;
    FaceModel* m_pModel = nullptr;
    ShowData* m_pShowData = nullptr;
    const ShowPackage* m_pShowPackage = nullptr;
    CWnd* m_pOwner = nullptr;
    bool m_bPlayingShown = false;  // the player's state the buttons last followed
    std::unique_ptr<QObject> m_toolTips;
    std::unique_ptr<QObject> m_sizeHooks;
    MixerVolume m_speaker;
    MessageBoxSink m_messages;
    CShowPlayback m_playback{&m_messages};
    double m_dZoom = 1.0;
    std::array<QRect, PlaceCount> m_places{};

    DECLARE_MESSAGE_MAP()
};
