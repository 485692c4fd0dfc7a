// A Project Window bar as the main frame makes it: 380 x 295 pixels on a
// shown owner window that records the messages posted to it, with the
// program's resources and an in-memory mixer whose speakers are fed by a
// wave output. Toolbar buttons are pressed as a user presses them, after
// the idle update the frame would run.
#pragma once

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <memory>
#include <vector>

#include "AfxResources.h"
#include "FakeMixerBackend.h"
#include "ProgramResources.h"
#include "ProjectWindowBar.h"
#include "PvrtResources.h"
#include "QtTestApp.h"
#include "ResourceLibrary.h"
#include "WindowStyles.h"

class RecordingOwner : public CWnd {
public:
    RecordingOwner() { Attach(new QWidget, true); }
    LRESULT WindowProc(const AfxMessage& message) override {
        if (message.message >= WM_PROJWIN_EDIT_PREVIEW && message.message <= WM_PROJWIN_ANIMATION_LOCK)
            posted.push_back(message.message);
        return CWnd::WindowProc(message);
    }
    std::vector<UINT> posted;
};

inline FakeMixerDeviceSpec SpeakerDevice(uint32_t volume, uint32_t muted) {
    FakeMixerDeviceSpec device;
    FakeMixerDestinationSpec speakers;
    speakers.line = {MIXERLINE_COMPONENTTYPE_DST_SPEAKERS,
                     {{MIXERCONTROL_CONTROLTYPE_VOLUME, volume}, {MIXERCONTROL_CONTROLTYPE_MUTE, muted}}};
    speakers.sources = {{MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, {{MIXERCONTROL_CONTROLTYPE_VOLUME, volume}}}};
    FakeMixerDestinationSpec recording;
    recording.line = {7, {}};
    device.destinations = {speakers, recording};
    return device;
}

// Runs fn; the text of every message box that opens meanwhile, each closed.
template <class Fn>
std::vector<QString> WatchBoxes(Fn fn) {
    std::vector<QString> seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen.push_back(box->text());
            box->accept();
        }
    });
    watch.start(10);
    fn();
    return seen;
}

class ProjectWindowHarness {
public:
    // Without `withMixer` the system has no speaker mixer.
    explicit ProjectWindowHarness(uint32_t volume = 30000, uint32_t muted = 0, bool withMixer = true) {
        PvrtResources();
        static std::unique_ptr<ResourceLibrary> program = ResourceLibrary::FromTable(ProgramResourceTable());
        AfxSetInstanceHandle(program.get());
        if (withMixer) mixer.devices = {SpeakerDevice(volume, muted)};
        bar = std::make_unique<CProjectWindowBar>(CPU_PATH_GENERIC, &mixer);
        owner.GetWidget()->resize(400, 320);
        created = bar->Create("Project Window", &owner, 380, 295, 0xE800, WS_CHILD | WS_VISIBLE);
        bar->SetOwner(&owner);
        owner.GetWidget()->show();
        exposed = QTest::qWaitForWindowExposed(owner.GetWidget());
    }
    ~ProjectWindowHarness() {
        if (created) bar->SetModel(nullptr);
        bar.reset();
    }

    CProjectWindowDialog& Dialog() { return bar->GetDialog(); }
    QAction* Action(UINT id) {
        CSliderToolBar& toolbar = Dialog().GetToolBar();
        return toolbar.GetButtonAction(toolbar.CommandToIndex(id));
    }
    QWidget* Button(UINT id) { return Dialog().GetToolBar().GetToolBar()->widgetForAction(Action(id)); }
    // The frame's idle update, then a click on the toolbar button.
    void IdleUpdate() { SendMessageToDescendants(&owner, WM_IDLEUPDATECMDUI, TRUE); }
    void Press(UINT id) {
        IdleUpdate();
        QTest::mouseClick(Button(id), Qt::LeftButton);
    }
    uint32_t Control(int32_t source, uint32_t type) { return *mixer.Control(0, 0, source, type); }

    QApplication& app = TestApp();
    FakeMixerBackend mixer;
    RecordingOwner owner;
    std::unique_ptr<CProjectWindowBar> bar;
    BOOL created = FALSE;
    bool exposed = false;
};
