// The Project Window bar and its dialog as the main frame and a user meet
// them: the layout at a zoom and fitted to the template, the lock and edit
// buttons and what they tell the owner, mute and volume on the mixer, the
// toolbar's tips, and the command states.
#include <gtest/gtest.h>

#include <QColor>
#include <QDialog>
#include <QHelpEvent>
#include <QIcon>
#include <QImage>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <functional>

#include "AfxResources.h"
#include "CmdUI.h"
#include "ControlBar.h"
#include "HeadView.h"
#include "ProjectWindowHarness.h"
#include "ResourceIds.h"

namespace {

using Place = CProjectWindowDialog::Place;
// The layout tests walk this array in order, and saved rectangles are matched to it by index, so a
// new place joins each of those checks once it is listed here.
constexpr Place kPlaces[] = {CProjectWindowDialog::PreviewPlace,     CProjectWindowDialog::HeadPicturePlace,
                             CProjectWindowDialog::WavePicturePlace, CProjectWindowDialog::HeadLockPlace,
                             CProjectWindowDialog::AnimationLockPlace, CProjectWindowDialog::EditPreviewPlace};

// Each edge of r scaled and truncated.
QRect Truncated(const QRect& r, double sx, double sy) {
    // Edges are scaled rather than sizes, so neighbours that share an edge still share it. At zoom
    // 0.6 a left of 4 and width of 8 give edges 2 and 7, a width of 5, where scaling the width
    // alone would give 4. The far edge is left plus width because QRect::right() is one less.
    const int left = static_cast<int>(r.left() * sx), top = static_cast<int>(r.top() * sy);
    return QRect(left, top, static_cast<int>((r.left() + r.width()) * sx) - left,
                 static_cast<int>((r.top() + r.height()) * sy) - top);
}

TEST(ProjectWindow, BuildsItsChildrenAtTheTemplatePlaces) {
    ProjectWindowHarness w;
    // An assertion, because everything below reaches through the dialog and measures widgets that
    // must be on screen.
    ASSERT_TRUE(w.created && w.exposed);
    CProjectWindowDialog& dialog = w.Dialog();
    EXPECT_EQ(w.bar->GetBaseRect(), QRect(0, 0, 380, 280));
    EXPECT_EQ(w.bar->CalcFixedLayout(FALSE, TRUE), QSize(380, 295));

    // The placeholders gave way to the preview and the pictures at their places.
    const QRect preview = dialog.MapDialogRect(QRect(4, 4, 120, 120));
    // The place is held in pixels, so the template's dialog units go through MapDialogRect, which
    // depends on the dialog's font.
    EXPECT_EQ(dialog.GetPlace(CProjectWindowDialog::PreviewPlace), preview);
    ASSERT_NE(dialog.GetPreview(), nullptr);
    EXPECT_EQ(dialog.GetDlgItemWidget(IDC_PROJECT_PREVIEW), dialog.GetPreview());
    EXPECT_EQ(dialog.GetPreview()->windowTitle(), "Preview");
    EXPECT_NE(dialog.GetPreview()->GetPlayer(), nullptr);
    // The placeholder's own id must no longer find a widget, while the preview answers to a
    // separate id.
    EXPECT_EQ(dialog.GetDlgItemWidget(IDC_PREVIEW_PLACE), nullptr);
    EXPECT_EQ(dialog.GetHeadPicture()->windowTitle(), "HDP Image");
    EXPECT_EQ(dialog.GetHeadPicture()->GetMode(), PICTURE_HEAD_STILL);
    EXPECT_EQ(dialog.GetWavePicture()->windowTitle(), "HAP Image");
    EXPECT_EQ(dialog.GetWavePicture()->GetMode(), PICTURE_WAVEFORM);
    EXPECT_EQ(dialog.GetDlgItemWidget(IDC_HEAD_LOCK), dialog.GetHeadLock());
    EXPECT_EQ(dialog.GetDlgItemWidget(IDC_ANIMATION_LOCK), dialog.GetAnimationLock());
    for (Place place : kPlaces) {
        EXPECT_FALSE(dialog.GetPlace(place).isEmpty()) << place;
        EXPECT_TRUE(dialog.GetPlaceWidget(place)->isVisible()) << place;
    }

    // Button 8 is the 60-pixel slider, range 0..100.
    CSliderToolBar& toolbar = dialog.GetToolBar();
    EXPECT_EQ(toolbar.GetItemID(8), IDC_VOLUME_SLIDER_CTRL);
    QSlider* slider = toolbar.m_wndSlider.GetSliderCtrl();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->width(), 60);
    EXPECT_EQ(slider->maximum(), 100);
    // The toolbar runs along the bottom of the dialog.
    const QRect bar = toolbar.GetToolBar()->geometry();
    // QRect::bottom() is top plus height minus one, so a toolbar flush with the lower edge ends at
    // height - 1.
    EXPECT_EQ(bar.bottom(), dialog.GetWidget()->height() - 1);
    // No child covers another or the toolbar.
    for (Place place : kPlaces) {
        const QRect shown = dialog.GetPlaceWidget(place)->geometry();
        EXPECT_FALSE(shown.intersects(bar)) << place;
        // Visiting each ordered pair checks every overlap twice, which is harmless; only a place
        // against itself has to be left out.
        for (Place other : kPlaces) {
            if (other != place) EXPECT_FALSE(shown.intersects(dialog.GetPlaceWidget(other)->geometry())) << place << " " << other;
        }
    }
}

TEST(ProjectWindow, ZoomScalesEveryChildAndTheBar) {
    ProjectWindowHarness w;
    CProjectWindowDialog& dialog = w.Dialog();
    // Only the 380 x 280 base area is scaled, and a fixed 15 pixels are added to the height: at
    // 0.6 that is 228 wide and 168 + 15 = 183 high, at 0.8 it is 304 wide and 224 + 15 = 239 high.
    const struct {
        double zoom;
        QSize bar;
    } cases[] = {{0.6, {228, 183}}, {0.8, {304, 239}}, {1.0, {380, 295}}};
    for (const auto& c : cases) {
        w.bar->SetZoom(c.zoom);
        QCoreApplication::processEvents();
        EXPECT_EQ(w.bar->CalcFixedLayout(FALSE, TRUE), c.bar) << c.zoom;
        EXPECT_EQ(w.bar->GetClientWidget()->size(), c.bar) << c.zoom;
        EXPECT_EQ(dialog.GetWidget()->geometry(), QRect(QPoint(0, 0), c.bar)) << c.zoom;
        // GetPlace keeps the unzoomed rectangle, so each zoom is computed from the same base and
        // rounding does not build up from one case to the next.
        for (Place place : kPlaces)
            EXPECT_EQ(dialog.GetPlaceWidget(place)->geometry(), Truncated(dialog.GetPlace(place), c.zoom, c.zoom))
                << c.zoom << " place " << place;
        // The toolbar holds all of its buttons and the volume slider, with
        // nothing left over for an overflow menu.
        QToolBar* toolbar = dialog.GetToolBar().GetToolBar();
        QWidget* slider = dialog.GetToolBar().m_wndSlider.GetWidget();
        // The toolbar may get its new width only through later events, so the test waits for it;
        // the overflow and slider checks below mean nothing at the old width.
        ASSERT_TRUE(QTest::qWaitFor([&] { return toolbar->width() == c.bar.width(); }, 30000))
            << c.zoom << ": the toolbar is " << toolbar->width() << " wide";
        // This is the object name Qt gives its extension button. The button may not exist at all,
        // and that passes just as a hidden one does.
        auto* overflow = toolbar->findChild<QToolButton*>("qt_toolbar_ext_button");
        EXPECT_FALSE(overflow && overflow->isVisible()) << c.zoom;
        EXPECT_TRUE(slider->isVisible()) << c.zoom;
        // The slider's own geometry is relative to its parent, which need not be the toolbar, so
        // its corner is mapped before the two are compared.
        const QRect inBar(slider->mapTo(toolbar, QPoint(0, 0)), slider->size());
        EXPECT_TRUE(toolbar->rect().contains(inBar)) << c.zoom << ": the slider at " << inBar.x() << "+" << inBar.width();
    }
}

TEST(ProjectWindow, FitToTemplateScalesThePlacesAndAnEmptyTemplateKeepsThem) {
    ProjectWindowHarness w;
    CProjectWindowDialog& dialog = w.Dialog();
    std::vector<QRect> before;
    for (Place place : kPlaces) before.push_back(dialog.GetPlace(place));

    // A zero in either direction must leave both axes alone. The two calls also have to change
    // nothing for the scaling below to start from the saved places.
    w.bar->FitToTemplate(0, 160, 380, 295);
    w.bar->FitToTemplate(190, 0, 380, 295);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(dialog.GetPlace(kPlaces[i]), before[i]);

    // The template size is given in dialog units and the target in pixels, so the factors come
    // from the converted size. If 190 units were 285 pixels wide, sx would be 380 / 285, about
    // 1.33.
    const QRect pixels = dialog.MapDialogRect(QRect(0, 0, 190, 160));
    w.bar->FitToTemplate(190, 160, 380, 295);
    const double sx = 380.0 / pixels.width(), sy = 295.0 / pixels.height();
    for (size_t i = 0; i < before.size(); ++i) {
        const QRect expected = Truncated(before[i], sx, sy);
        EXPECT_EQ(dialog.GetPlace(kPlaces[i]), expected) << i;
        // The zoom is still 1 here, so the widget sits exactly at its place; at another zoom the
        // two would differ.
        EXPECT_EQ(dialog.GetPlaceWidget(kPlaces[i])->geometry(), expected) << i;
    }
}

TEST(ProjectWindow, LockPressesToggleTheLockAndTellTheOwnerAsTheEditButtonDoes) {
    ProjectWindowHarness w;
    CProjectWindowDialog& dialog = w.Dialog();
    const struct {
        const char* what;
        CBitmapToggleButton* button;
        std::function<BOOL()> locked;
    } locks[] = {{"head", dialog.GetHeadLock(), [&] { return w.bar->IsHeadLocked(); }},
                 {"animation", dialog.GetAnimationLock(), [&] { return w.bar->IsAnimationLocked(); }}};
    // Every press toggles the lock and its look, the program's own bitmap.
    for (const auto& lock : locks) {
        // The locks start open, and an odd number of presses leaves them closed, which the single
        // toggle commands further down rely on to end unlocked.
        for (bool locked : {true, false, true}) {
            QTest::mouseClick(lock.button, Qt::LeftButton);
            EXPECT_EQ(lock.locked() != FALSE, locked) << lock.what;
            EXPECT_EQ(lock.button->CurrentBitmap(), locked ? IDB_LOCK_PUSHED : IDB_LOCK_NORMAL) << lock.what;
            const QSize size = lock.button->size();
            const QImage shown = lock.button->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // The bitmap is stretched to the button's size so that the centre pixels correspond,
            // and both images are converted to RGB32 so that the pixel values compare in one
            // format.
            const QImage bitmap = AfxGetInstanceHandle()->LoadBitmap(lock.button->CurrentBitmap()).scaled(size);
            EXPECT_EQ(shown.pixel(size.width() / 2, size.height() / 2),
                      bitmap.convertToFormat(QImage::Format_RGB32).pixel(size.width() / 2, size.height() / 2))
                << lock.what;
        }
    }
    // The frame's toggle commands flip the look the same way.
    w.bar->ToggleHeadLock();
    // The toggle commands change the lock without posting anything: the list checked below holds
    // only the three presses of each lock and the edit click.
    w.bar->ToggleAnimationLock();
    EXPECT_FALSE(w.bar->IsHeadLocked());
    EXPECT_FALSE(w.bar->IsAnimationLocked());

    QTest::mouseClick(dialog.GetDlgItemWidget(IDC_EDIT_PREVIEW), Qt::LeftButton);
    EXPECT_TRUE(w.owner.posted.empty()) << "posted, not sent";
    // The owner records a message when its window procedure runs, so the seven posted ones arrive
    // only once events are processed, in the order of the clicks.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.owner.posted,
              (std::vector<UINT>{WM_PROJWIN_HEAD_LOCK, WM_PROJWIN_HEAD_LOCK, WM_PROJWIN_HEAD_LOCK,
                                 WM_PROJWIN_ANIMATION_LOCK, WM_PROJWIN_ANIMATION_LOCK, WM_PROJWIN_ANIMATION_LOCK,
                                 WM_PROJWIN_EDIT_PREVIEW}));

    // Enter and Escape leave the hosted dialog as it is.
    QTest::keyClick(dialog.GetWidget(), Qt::Key_Return);
    // A plain dialog would close on these keys. The hosted one has to stay visible and send the
    // owner nothing, so the count remains 7.
    QTest::keyClick(dialog.GetWidget(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.GetWidget()->isVisible());
    EXPECT_EQ(w.owner.posted.size(), 7u);
}

// The hot image of each toolbar button as the user sees it under the mouse.
void ExpectHotImages(ProjectWindowHarness& w, UINT bitmap) {
    const std::vector<QImage> strip = CToolBar::CutStrip(AfxGetResourceHandle()->LoadBitmap(bitmap), 16, 15);
    for (UINT id : {ID_PLAY, ID_MUTE}) {
        const int index = w.Dialog().GetToolBar().CommandToIndex(id);
        const QImage hot = w.Action(id)->icon().pixmap(QSize(16, 15), QIcon::Active).toImage();
        // Toolbar indexes count the separators at 2 and 7 but the strip does not, so index 1 uses
        // image 1, index 4 uses image 3 and anything past 7 drops by two.
        const size_t image = index < 2 ? index : index - (index < 7 ? 1 : 2);  // separators have none
        EXPECT_EQ(hot.convertToFormat(QImage::Format_ARGB32), strip.at(image)) << "bitmap " << bitmap;
    }
}

QString ShownTip(QWidget* button) {
    // Sending the help event directly gives the tip at once, without resting the mouse for the
    // hover delay. It carries the same point in button and screen coordinates.
    QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
    QCoreApplication::sendEvent(button, &help);
    return QToolTip::text();
}

TEST(ProjectWindow, MuteSwapsTheHotImagesTheMixerAndTheTip) {
    ProjectWindowHarness w(30000, 0);
    EXPECT_FALSE(w.bar->IsMuted());
    ExpectHotImages(w, IDB_PROJECT_TOOLBAR_HOT);
    EXPECT_EQ(ShownTip(w.Button(ID_MUTE)), "Sound off");
    EXPECT_EQ(ShownTip(w.Button(ID_PLAY)), "Play");

    w.Press(ID_MUTE);
    EXPECT_TRUE(w.bar->IsMuted());
    // Source -1 selects the speaker line itself, the only line in the harness that has a mute
    // control.
    EXPECT_EQ(w.Control(-1, MIXERCONTROL_CONTROLTYPE_MUTE), 1u);
    ExpectHotImages(w, IDB_PROJECT_TOOLBAR_HOT_MUTED);
    EXPECT_EQ(ShownTip(w.Button(ID_MUTE)), "Sound on");
    CTestCmdUI state;
    w.bar->OnUpdateMute(&state);
    EXPECT_EQ(state.m_nCheck, 1);

    w.Press(ID_MUTE);
    EXPECT_FALSE(w.bar->IsMuted());
    EXPECT_EQ(w.Control(-1, MIXERCONTROL_CONTROLTYPE_MUTE), 0u);
    ExpectHotImages(w, IDB_PROJECT_TOOLBAR_HOT);
    EXPECT_EQ(w.Dialog().GetToolTipText(IDC_EDIT_PREVIEW), "") << "not a button of the toolbar";
}

// What a picture of the speaker shows: its red cross or its blue waves.
enum class Speaker { Waves, Crossed };
Speaker SpeakerIn(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    int red = 0, blue = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Mostly transparent pixels are skipped because their colour is not seen.
            if (c.alpha() < 128) continue;
            // A pixel of (200, 60, 60) counts as red and one of (40, 80, 200) as blue, while greys
            // such as (180, 180, 180) count as neither.
            if (c.red() > 120 && c.red() > 2 * c.green() && c.red() > 2 * c.blue()) ++red;
            if (c.blue() > 120 && c.blue() > c.red() + 60) ++blue;
        }
    }
    // A tie, including a picture with neither colour, reads as waves.
    return red > blue ? Speaker::Crossed : Speaker::Waves;
}

// The mute button shows the sound's state, under the mouse or not: the
// speaker's waves while the sound is on, crossed out while muted.
TEST(ProjectWindow, TheMuteButtonShowsTheSoundsState) {
    for (uint32_t muted : {0u, 1u}) {
        ProjectWindowHarness w(30000, muted);
        // The first pass checks the state the mixer started in and the second the state after one
        // press, so both directions of the switch are covered.
        for (int press = 0; press < 2; ++press) {
            w.IdleUpdate();
            const Speaker expected = w.bar->IsMuted() ? Speaker::Crossed : Speaker::Waves;
            const char* state = w.bar->IsMuted() ? "muted" : "sound on";
            EXPECT_EQ(SpeakerIn(w.Button(ID_MUTE)->grab().toImage()), expected) << state;
            // An icon can hold separate images for checked and unchecked, so the hover image is
            // requested in the state the button is in now.
            const QIcon::State checked = w.Action(ID_MUTE)->isChecked() ? QIcon::On : QIcon::Off;
            EXPECT_EQ(SpeakerIn(w.Action(ID_MUTE)->icon().pixmap(QSize(16, 15), QIcon::Active, checked).toImage()),
                      expected)
                << state << ", under the mouse";
            w.Press(ID_MUTE);
        }
    }
}

TEST(ProjectWindow, StartsFromTheMixersStateAndTheSliderSetsTheVolume) {
    {
        ProjectWindowHarness w(30000, 1);
        EXPECT_TRUE(w.bar->IsMuted());
        ExpectHotImages(w, IDB_PROJECT_TOOLBAR_HOT_MUTED);
        CVolumeSlider& slider = w.Dialog().GetToolBar().m_wndSlider;
        EXPECT_EQ(slider.GetPos(), 45);  // 30000 x 100 / 65535
        // Starting at 49, the Right key moves the slider to 50, and 50 x 65535 / 100 = 32767.5 is
        // truncated to 32767. Both the speaker line and its wave source must receive it.
        slider.SetPos(49);
        QTest::keyClick(slider.GetSliderCtrl(), Qt::Key_Right);
        QCoreApplication::processEvents();
        EXPECT_EQ(w.Control(-1, MIXERCONTROL_CONTROLTYPE_VOLUME), 32767u);
        EXPECT_EQ(w.Control(0, MIXERCONTROL_CONTROLTYPE_VOLUME), 32767u);
    }
    // No mixer: the defaults stay.
    ProjectWindowHarness none(0, 0, false);
    EXPECT_FALSE(none.bar->IsMuted());
    EXPECT_EQ(none.Dialog().GetToolBar().m_wndSlider.GetPos(), 0);
    ExpectHotImages(none, IDB_PROJECT_TOOLBAR_HOT);
}

TEST(ProjectWindow, CommandStatesFollowTheBarTheModelAndThePlayer) {
    // This bar has never been created, so the handlers must cope without a window and disable
    // their commands.
    CProjectWindowBar unmade;
    for (auto update : {&CProjectWindowBar::OnUpdatePlay, &CProjectWindowBar::OnUpdateStop,
                        &CProjectWindowBar::OnUpdateTest}) {
        CTestCmdUI state;
        (unmade.*update)(&state);
        EXPECT_FALSE(state.m_bEnabled);
    }

    // Without a model only mute works; play also needs speech.
    ProjectWindowHarness w;
    CTestCmdUI play, stop, test;
    w.bar->OnUpdatePlay(&play);
    w.bar->OnUpdateStop(&stop);
    w.bar->OnUpdateTest(&test);
    EXPECT_FALSE(play.m_bEnabled);
    EXPECT_FALSE(stop.m_bEnabled);
    // Stop is shown pressed while nothing plays, even though it is disabled.
    EXPECT_EQ(stop.m_nCheck, 1);
    EXPECT_FALSE(test.m_bEnabled);
    // The handlers above were called directly; this pass carries their results to the real toolbar
    // actions.
    w.IdleUpdate();
    EXPECT_FALSE(w.Action(ID_SPEECH_TEST)->isEnabled());
    EXPECT_TRUE(w.Action(ID_MUTE)->isEnabled());
}

}  // namespace
