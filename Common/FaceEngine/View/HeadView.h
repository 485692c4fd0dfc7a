// The child window that shows an animated head. It owns a head player,
// lends it a memory DC to draw into, and runs a blit thread that copies every
// finished frame into the window's front image and asks for a paint; the
// paint draws that image. Nothing is drawn on the UI thread. In OpenGL mode
// there is no memory DC and no blit thread: the player draws on the window's
// DC, whose buffer swap copies the frame into the front image.
//
// The render lock guards the memory DC, the front image and the client
// rectangle; the player, the blit thread and the paint take it. Neither the
// UI thread nor the blit thread waits for an event holding it.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "Event.h"
#include "HeadPlayer.h"
#include "MemoryDC.h"
#include "WindowDC.h"

class QSocketNotifier;

class CHeadView : public QWidget {
    Q_OBJECT

public:
    // Creates the window and runs OnCreate: the player (software when
    // useOpenGL is 0) and the blit thread. GetCreateResult tells whether it
    // worked; without a player the view shows nothing.
    CHeadView(int32_t useOpenGL, int32_t cpuPath, QWidget* parent = nullptr);
    // OnDestroy, then the events and the lock go.
    ~CHeadView() override;

    CHeadView(const CHeadView&) = delete;
    CHeadView& operator=(const CHeadView&) = delete;

    // Keeps the model (borrowed) and hands it to the player, which stops.
    void SetModel(FaceModel* model);
    // The player, or null when OnCreate failed.
    HeadPlayer* GetPlayer() const { return m_player.get(); }
    // OnCreate's result: 0, or -1 when no player could be made.
    int32_t GetCreateResult() const { return m_createResult; }
    // A copy of the front image as the last blit left it.
    QImage GrabFrame() const;

signals:
    // A paint has drawn a frame that the blit thread delivered.
    void frameShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct BlitParams {
        Event* quit = nullptr;
        Event* frameDone = nullptr;
        Event* exited = nullptr;
        MemoryDC* memoryDC = nullptr;
        QImage* windowDC = nullptr;
        const QRect* clientRect = nullptr;
        std::recursive_mutex* renderLock = nullptr;
        int wakeFd = -1;  // posts the paint: one count per delivered frame
    };

    int OnCreate();
    void OnPaint(bool frameDelivered);
    void OnSize(int type, int cx, int cy);
    void OnDestroy();
    void OnRButtonUp(QMouseEvent* event);
    // A frame was delivered: paint it.
    void OnFrameDelivered();
    static void BlitThreadProc(BlitParams* params);
    // OpenGL mode: a swapped frame into the front image, under the render lock.
    void PresentGlFrame(const uint32_t* pixels, int32_t width, int32_t height);
    // Posts the paint of a delivered frame; any thread.
    static void PostFrame(int wakeFd);

    const int32_t m_useOpenGL;
    const int32_t m_cpuPath;
    QRect m_clientRect;  // empty at start
    FaceModel* m_model = nullptr;
    std::unique_ptr<HeadPlayer> m_player;
    mutable std::recursive_mutex m_renderLock;
    MemoryDC m_memoryDC;
    std::unique_ptr<WindowDC> m_windowGlDC;  // OpenGL mode's DC
    QImage m_windowDC;    // the front image the blit fills
    QImage m_paintImage;  // the UI thread's copy of it that the paint draws
    Event m_blitQuit{true, false};
    Event m_blitExited{true, true};
    BlitParams m_blitParams;
    std::thread m_blitThread;
    int m_wakeFd = -1;
    QSocketNotifier* m_wakeNotifier = nullptr;
    bool m_framePending = false;  // the next paint shows a delivered frame
    int32_t m_createResult = -1;
    bool m_destroyed = false;
};
