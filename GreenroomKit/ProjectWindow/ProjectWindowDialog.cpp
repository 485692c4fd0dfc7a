/*
 * Builds the dialog's controls in place of template placeholders, lays them out under a zoom, and
 * connects them to playback, the speaker and the owner window. OnInitDialog records each
 * placeholder's rectangle in m_places, and OnSize later scales those records. Toolbar commands
 * arrive through the message map and act on the preview's player or the speaker, while lock and
 * edit clicks are posted on to the owner. The OnUpdate methods derive button states from the
 * model, the show, the player and m_bMuted. Setup can stop early, so the other methods test the
 * control pointers before use.
 */
#include "ProjectWindowDialog.h"

#include <QAction>
#include <QDialog>
#include <QHelpEvent>
#include <QToolBar>

#include "AfxResources.h"
#include "BarStyles.h"
#include "CmdUI.h"
#include "FrameWnd.h"
#include "HeadView.h"
#include "ResizeWatcher.h"
#include "ResourceIds.h"
#include "ShownText.h"
#include "WindowStyles.h"

namespace {

// Bar styles of the hosted toolbar (the Qt toolbar is flat and places
// itself; they are kept for what the bar asks of its creation).
constexpr DWORD TOOLBAR_STYLE = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP | CBRS_FLOAT_MULTI |
                                CBRS_FLYBY | CBRS_TOOLTIPS;

// Index of the toolbar button whose slot is turned into a separator to hold the volume slider.
constexpr int kSliderButton = 8;
constexpr int kSliderWidth = 60;
constexpr int kTipCapacity = 80;  // the tip text buffer, its terminator included

// A place with its x edges times sx and its y edges times sy, each edge
// truncated as the dialog's integer rectangles are.
QRect Scaled(const QRect& place, double sx, double sy) {
    // Edges are scaled rather than widths, so places that touch still touch afterwards. A place at
    // x 5, 5 wide, times 1.5 runs from 7 to 15 and is 8 wide, where scaling the width alone would
    // give 7.
    const int left = static_cast<int>(place.left() * sx);
    const int top = static_cast<int>(place.top() * sy);
    const int right = static_cast<int>((place.left() + place.width()) * sx);
    const int bottom = static_cast<int>((place.top() + place.height()) * sy);
    return QRect(left, top, right - left, bottom - top);
}

// Asks the dialog for the tip of a toolbar button when Qt wants to show one.
class ToolBarTips : public QObject {
public:
    explicit ToolBarTips(const CProjectWindowDialog* dialog) : m_dialog(dialog) {}
    // Returning false leaves the event to Qt's normal handling; true ends it once the tip is
    // shown. The command id is read from the data of the button's first action, and data without a
    // number reads as 0, for which GetToolTipText gives no text.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip) return false;
        auto* button = qobject_cast<QWidget*>(watched);
        const QList<QAction*> actions = button ? button->actions() : QList<QAction*>();
        if (actions.isEmpty()) return false;
        const QString text = m_dialog->GetToolTipText(actions.front()->data().toUInt());
        if (text.isEmpty()) return false;
        ShowToolTip(static_cast<QHelpEvent*>(event)->globalPos(), text, button);
        return true;
    }

private:
    const CProjectWindowDialog* m_dialog;
};

}  // namespace

// Lock buttons reach this map through the WM_COMMAND that CreateLockButton sends, so a replaced
// control still needs its template id here.
BEGIN_MESSAGE_MAP(CProjectWindowDialog, CDialog)
    ON_COMMAND(ID_PLAY, Play)
    ON_COMMAND(ID_STOP, Stop)
    ON_COMMAND(ID_SPEECH_TEST, SpeechTest)
    ON_COMMAND(ID_BLINK_TEST, BlinkTest)
    ON_COMMAND(ID_HEAD_MOTION_TEST, HeadMotionTest)
    ON_COMMAND(ID_MUTE, ToggleMute)
    ON_UPDATE_COMMAND_UI(ID_PLAY, OnUpdatePlay)
    ON_UPDATE_COMMAND_UI(ID_STOP, OnUpdateStop)
    ON_UPDATE_COMMAND_UI_RANGE(ID_SPEECH_TEST, ID_HEAD_MOTION_TEST, OnUpdateTest)
    ON_UPDATE_COMMAND_UI(ID_MUTE, OnUpdateMute)
    ON_BN_CLICKED(IDC_EDIT_PREVIEW, OnEditPreview)
    ON_BN_CLICKED(IDC_HEAD_LOCK, OnHeadLockClicked)
    ON_BN_CLICKED(IDC_ANIMATION_LOCK, OnAnimationLockClicked)
    ON_MESSAGE(WM_VOLUME_SLIDER, OnVolumeSlider)
END_MESSAGE_MAP()

CProjectWindowDialog::CProjectWindowDialog(int32_t cpuPath, MixerBackend* mixer)
    : CDialog(IDD_PROJECT_WINDOW), m_cpuPath(cpuPath), m_speaker(mixer) {}

// The resize hook calls OnSize on this object, so it is removed before the window is torn down.
CProjectWindowDialog::~CProjectWindowDialog() {
    m_sizeHooks.reset();
    // The preview goes first: its player stops and ends the playback's clock
    // while the stream and the device still exist.
    DestroyWindow();
}

// The steps run in a fixed order, and the first one that fails ends the setup while the dialog
// itself stays open. Controls of later steps then remain null and their places empty, and
// m_playback.Create is not reached.
BOOL CProjectWindowDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    QWidget* dialog = GetWidget();
    m_sizeHooks = std::make_unique<ResizeWatcher>(dialog, [this](int cx, int cy) { OnSize(cx, cy); });
    int32_t muted = 0;
    // Read before the toolbar is made, because CreateToolBar picks its hot pictures by m_bMuted. A
    // failed read leaves the flag as it was.
    if (m_speaker.GetSpeakerMute(&muted)) m_bMuted = muted != 0;

    if (!CreateToolBar() || !CreateVolumeSlider()) return TRUE;

    QWidget* placeholder = GetDlgItemWidget(IDC_PREVIEW_PLACE);
    if (!placeholder) return TRUE;
    // The rectangle has to be copied before the placeholder is deleted; it becomes the unzoomed
    // place that OnSize scales.
    m_places[PreviewPlace] = placeholder->geometry();
    delete placeholder;
    m_pPreview = new CHeadView(0, m_cpuPath, dialog);
    m_pPreview->setWindowTitle(QStringLiteral("Preview"));
    m_pPreview->setGeometry(m_places[PreviewPlace]);
    m_pPreview->show();
    AddControl(IDC_PROJECT_PREVIEW, m_pPreview);
    // A show that ends by itself sends no input the buttons would be
    // updated after; the preview shows a frame once it has ended.
    QObject::connect(m_pPreview, &CHeadView::frameShown, m_pPreview, [this] { OnPreviewFrameShown(); });
    PositionToolBar();

    m_pHeadLock = CreateLockButton(IDC_HEAD_LOCK, HeadLockPlace);
    if (!m_pHeadLock) return TRUE;
    m_pHeadPicture = CreatePicture(IDC_HEAD_PLACE, PICTURE_HEAD_STILL, QStringLiteral("HDP Image"),
                                   HeadPicturePlace);
    if (!m_pHeadPicture) return TRUE;
    m_pAnimationLock = CreateLockButton(IDC_ANIMATION_LOCK, AnimationLockPlace);
    if (!m_pAnimationLock) return TRUE;
    m_pWavePicture = CreatePicture(IDC_WAVE_PLACE, PICTURE_WAVEFORM, QStringLiteral("HAP Image"),
                                   WavePicturePlace);
    if (!m_pWavePicture) return TRUE;
    QWidget* edit = GetDlgItemWidget(IDC_EDIT_PREVIEW);
    if (!edit) return TRUE;
    // This button comes from the template and is not replaced, so only its place is recorded.
    m_places[EditPreviewPlace] = edit->geometry();

    m_toolTips = std::make_unique<ToolBarTips>(this);
    QToolBar* bar = m_wndToolBar.GetToolBar();
    // Tool tip events go to the individual button widgets, so the filter is installed on each one
    // that exists, not on the bar.
    for (int i = 0; i < m_wndToolBar.GetCount(); ++i) {
        if (QWidget* button = bar->widgetForAction(m_wndToolBar.GetButtonAction(i)))
            button->installEventFilter(m_toolTips.get());
    }

    m_playback.Create();
    return TRUE;
}

BOOL CProjectWindowDialog::CreateToolBar() {
    if (!m_wndToolBar.Create(this, TOOLBAR_STYLE, AFX_IDW_TOOLBAR) || !m_wndToolBar.LoadToolBar(IDR_PROJECT_TOOLBAR))
        return FALSE;
    m_wndToolBar.GetToolBar()->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // A checked button is drawn with its icon's On pictures: the mute button,
    // checked while muted, shows the muted picture whether the mouse is over
    // it or not.
    m_wndToolBar.SetCheckedImage(ID_MUTE, IDB_PROJECT_TOOLBAR_HOT_MUTED);
    // Failing to load the hot pictures counts as failing to make the toolbar, which ends
    // OnInitDialog's setup.
    return SetHotImages(m_bMuted ? IDB_PROJECT_TOOLBAR_HOT_MUTED : IDB_PROJECT_TOOLBAR_HOT);
}

// m_nHotImages changes only after the toolbar has accepted the pictures, so it names the set in
// use.
BOOL CProjectWindowDialog::SetHotImages(UINT nIDBitmap) {
    if (!m_wndToolBar.SetHotImages(nIDBitmap)) return FALSE;
    m_nHotImages = nIDBitmap;
    return TRUE;
}

BOOL CProjectWindowDialog::CreateVolumeSlider() {
    // The separator is as wide as the slider, so the slider covers no neighbouring button.
    m_wndToolBar.SetButtonInfo(kSliderButton, IDC_VOLUME_SLIDER_CTRL, TBBS_SEPARATOR, kSliderWidth);
    QWidget* host = m_wndToolBar.GetButtonHost(kSliderButton);
    if (!host) return FALSE;
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_ENABLESELRANGE | TBS_NOTICKS | TBS_BOTH;
    if (!m_wndToolBar.m_wndSlider.Create(style, QRect(0, 0, kSliderWidth, host->height()), &m_wndToolBar,
                                         IDC_VOLUME_SLIDER_CTRL, host))
        return FALSE;
    uint32_t volume = 0;
    // Scales the speaker's 0..65535 to the slider's 0..100, truncated: 32768 gives 50. The largest
    // product, 6553500, fits in 32 bits. If the volume can't be read, the slider keeps its initial
    // position.
    if (m_speaker.GetSpeakerVolume(&volume))
        m_wndToolBar.m_wndSlider.SetPos(static_cast<int>(volume * 100 / 65535));
    return TRUE;
}

// Swaps the template's control for a bitmap button with the same id and place. No focus or
// disabled bitmap is given, so the button's look follows its pushed state alone. Null means the
// template has no such control.
CBitmapToggleButton* CProjectWindowDialog::CreateLockButton(UINT nID, Place place) {
    QWidget* old = GetDlgItemWidget(static_cast<int>(nID));
    if (!old) return nullptr;
    m_places[place] = old->geometry();
    delete old;
    auto* button = new CBitmapToggleButton(GetWidget());
    button->SetBitmaps(IDB_LOCK_NORMAL, IDB_LOCK_PUSHED);
    button->setGeometry(m_places[place]);
    button->show();
    AddControl(nID, button);
    // The button toggles on the press and emits clicked on the release, so its new state can
    // already be read when the command handler runs. Using the button as context ends the
    // connection with it.
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [this, nID] { SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), 0); });
    return button;
}

// Same exchange as for the lock buttons, but the picture sends no command. It is registered under
// the placeholder's id, and the mode decides which source it draws.
CPictureWnd* CProjectWindowDialog::CreatePicture(UINT placeholderId, int32_t mode, const QString& title,
                                                 Place place) {
    QWidget* placeholder = GetDlgItemWidget(static_cast<int>(placeholderId));
    if (!placeholder) return nullptr;
    m_places[place] = placeholder->geometry();
    delete placeholder;
    auto* picture = new CPictureWnd(mode, GetWidget());
    picture->setWindowTitle(title);
    picture->setGeometry(m_places[place]);
    picture->show();
    AddControl(placeholderId, picture);
    return picture;
}

// Keeps the bar at its own preferred height along the bottom edge, whatever the zoom: a dialog 200
// high with a bar of 26 puts it at y 174.
void CProjectWindowDialog::PositionToolBar() {
    QToolBar* bar = m_wndToolBar.GetToolBar();
    QWidget* dialog = GetWidget();
    if (!bar || !dialog) return;
    const int height = bar->sizeHint().height();
    bar->setGeometry(0, dialog->height() - height, dialog->width(), height);
}

// Pairs each place with the control that now fills it; null when that control was not made. A new
// place needs a case here, or OnSize will not move it.
QWidget* CProjectWindowDialog::GetPlaceWidget(Place place) const {
    switch (place) {
        case PreviewPlace: return m_pPreview;
        case HeadPicturePlace: return m_pHeadPicture;
        case WavePicturePlace: return m_pWavePicture;
        case HeadLockPlace: return m_pHeadLock;
        case AnimationLockPlace: return m_pAnimationLock;
        case EditPreviewPlace: return GetDlgItemWidget(IDC_EDIT_PREVIEW);
        case PlaceCount: break;
    }
    return nullptr;
}

// The size arguments are not needed: children follow m_dZoom and the toolbar reads the dialog's
// current size. Scaling starts from the stored places each time, so repeated resizing adds no
// rounding error.
void CProjectWindowDialog::OnSize(int, int) {
    for (int place = 0; place < PlaceCount; ++place) {
        QWidget* child = GetPlaceWidget(static_cast<Place>(place));
        // A place that was never kept (its step did not run) moves nothing.
        if (child && !m_places[place].isNull()) child->setGeometry(Scaled(m_places[place], m_dZoom, m_dZoom));
    }
    PositionToolBar();
}

// Without a window only the factor is stored, and the next OnSize applies it.
void CProjectWindowDialog::SetZoom(double zoom) {
    m_dZoom = zoom;
    if (QWidget* dialog = GetWidget()) OnSize(dialog->width(), dialog->height());
}

// Rewrites the stored places themselves, so a second call scales the already scaled values. If the
// template maps to 200 pixels and the bar is 300 wide, sx is 1.5 and an x of 10 becomes 15; OnSize
// then applies the zoom on top.
void CProjectWindowDialog::FitToTemplate(int templateWidth, int templateHeight, int barWidth, int barHeight) {
    const QRect size = MapDialogRect(QRect(0, 0, templateWidth, templateHeight));
    // A template without an area gives no scale: the places stay as they are.
    if (size.width() > 0 && size.height() > 0) {
        const double sx = static_cast<double>(barWidth) / size.width();
        const double sy = static_cast<double>(barHeight) / size.height();
        for (QRect& place : m_places) place = Scaled(place, sx, sy);
    }
    OnSize(barWidth, barHeight);
}

// Only controls that exist at the time of the call receive the model, so it belongs after the
// dialog's creation. The pointer is also kept for Play and for the button states.
void CProjectWindowDialog::SetModel(FaceModel* model) {
    m_pModel = model;
    if (m_pPreview) m_pPreview->SetModel(model);
    if (m_pHeadPicture) m_pHeadPicture->SetModel(model);
}

// The preview is not told about the show here; its player gets it when Play passes m_pShowData on.
void CProjectWindowDialog::SetShowData(ShowData* show) {
    m_pShowData = show;
    if (m_pWavePicture) m_pWavePicture->SetShowData(show);
}

BOOL CProjectWindowDialog::IsHeadLocked() const {
    return m_pHeadLock && m_pHeadLock->IsPushed();
}

BOOL CProjectWindowDialog::IsAnimationLocked() const {
    return m_pAnimationLock && m_pAnimationLock->IsPushed();
}

// SetState emits no click, so a toggle from the program posts nothing to the owner, unlike a press
// by the user.
void CProjectWindowDialog::ToggleHeadLock() {
    if (m_pHeadLock) m_pHeadLock->SetState(!m_pHeadLock->IsPushed());
}

void CProjectWindowDialog::ToggleAnimationLock() {
    if (m_pAnimationLock) m_pAnimationLock->SetState(!m_pAnimationLock->IsPushed());
}

// Runs for every frame the preview shows, so it returns at once unless the player has started or
// stopped since the last call. When it has, a frame window as owner refreshes its command states;
// with any other owner only this dialog's descendants are asked to.
void CProjectWindowDialog::OnPreviewFrameShown() {
    HeadPlayer* player = GetPlayer();
    const bool playing = player && player->IsBusy();
    if (playing == m_bPlayingShown) return;
    m_bPlayingShown = playing;
    // The transport buttons, the frame's and this toolbar's, follow at once.
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_pOwner)) frame->OnIdleUpdateCmdUI();
    else SendMessageToDescendants(this, WM_IDLEUPDATECMDUI, TRUE);
}

HeadPlayer* CProjectWindowDialog::GetPlayer() const {
    return m_pPreview ? m_pPreview->GetPlayer() : nullptr;
}

bool CProjectWindowDialog::PreviewShown() const {
    return m_pPreview && m_pPreview->isVisible();
}

// The model, show and package are passed on as last set, and the player is null when the preview
// was not made.
void CProjectWindowDialog::Play() {
    m_playback.Play(GetSafeHwnd(), m_pModel, m_pShowData, m_pShowPackage, GetPlayer());
}

void CProjectWindowDialog::Stop() {
    CShowPlayback::Stop(GetPlayer());
}

void CProjectWindowDialog::SpeechTest() {
    CShowPlayback::SpeechTest(GetPlayer());
}

void CProjectWindowDialog::BlinkTest() {
    CShowPlayback::BlinkTest(GetPlayer());
}

void CProjectWindowDialog::HeadMotionTest() {
    CShowPlayback::HeadMotionTest(GetPlayer());
}

// Works from m_bMuted, not from a fresh reading of the speaker, and changes the hot pictures along
// with the flag so that toolbar and state match.
void CProjectWindowDialog::ToggleMute() {
    const BOOL mute = !m_bMuted;
    SetHotImages(mute ? IDB_PROJECT_TOOLBAR_HOT_MUTED : IDB_PROJECT_TOOLBAR_HOT);
    m_bMuted = mute;
    m_speaker.SetSpeakerMute(mute ? 1 : 0);
}

// Play needs a visible preview, a model and a show with at least one sample. It stays enabled
// during playback and is then shown checked.
void CProjectWindowDialog::OnUpdatePlay(CCmdUI* pCmdUI) {
    HeadPlayer* player = GetPlayer();
    pCmdUI->Enable(PreviewShown() && m_pModel && m_pShowData && m_pShowData->GetSampleCount() > 0);
    pCmdUI->SetCheck(player && player->IsBusy() ? 1 : 0);
}

// The check is the reverse of Play's: Stop appears pressed while nothing runs, which includes
// having no player.
void CProjectWindowDialog::OnUpdateStop(CCmdUI* pCmdUI) {
    HeadPlayer* player = GetPlayer();
    pCmdUI->Enable(m_pModel && PreviewShown());
    pCmdUI->SetCheck(player && player->IsBusy() ? 0 : 1);
}

// Tests are offered only while the player is idle, so they can't be started during a running show.
void CProjectWindowDialog::OnUpdateTest(CCmdUI* pCmdUI) {
    HeadPlayer* player = GetPlayer();
    pCmdUI->Enable(m_pModel && PreviewShown() && player && !player->IsBusy());
}

void CProjectWindowDialog::OnUpdateMute(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_bMuted ? 1 : 0);
}

// Ids that are 0 or not on this toolbar give no text. For mute the string depends on the current
// state; for other commands only the part after the first line feed is used, so "Start the
// show\nPlay" yields "Play", and a string without one is used whole. The result is cut to 79
// characters, leaving room for the terminator.
QString CProjectWindowDialog::GetToolTipText(UINT nID) const {
    if (nID == 0 || m_wndToolBar.CommandToIndex(nID) < 0) return {};
    QString text;
    if (nID == ID_MUTE) {
        text = AfxLoadString(m_bMuted ? IDS_MUTE_OFF_TIP : IDS_MUTE_ON_TIP);
    } else {
        text = AfxLoadString(nID);
        const qsizetype feed = text.indexOf('\n');
        if (feed >= 0) text = text.mid(feed + 1);
    }
    return text.left(kTipCapacity - 1);
}

// Posting returns at once, so the owner reacts after the click has been handled. The message
// carries no data; the owner can ask IsHeadLocked or IsAnimationLocked for the state. Without an
// owner window nothing is sent.
void CProjectWindowDialog::PostToOwner(UINT message) {
    if (m_pOwner && IsWindow(m_pOwner->GetSafeHwnd())) m_pOwner->PostMessage(message, 0, 0);
}

void CProjectWindowDialog::OnEditPreview() {
    PostToOwner(WM_PROJWIN_EDIT_PREVIEW);
}

void CProjectWindowDialog::OnHeadLockClicked() {
    PostToOwner(WM_PROJWIN_HEAD_LOCK);
}

void CProjectWindowDialog::OnAnimationLockClicked() {
    PostToOwner(WM_PROJWIN_ANIMATION_LOCK);
}

// The reverse of the scaling in CreateVolumeSlider: position 100 gives 65535 and 50 gives 32767,
// truncated. Multiplying before dividing keeps the small positions from becoming 0.
LRESULT CProjectWindowDialog::OnVolumeSlider(WPARAM wParam, LPARAM) {
    m_speaker.SetSpeakerVolume(static_cast<uint32_t>(wParam * 65535 / 100));
    return 0;
}
