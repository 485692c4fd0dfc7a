// Animates and draws one face model on a thread of its own.
//
// While idle the thread redraws the model's current pose on every repaint
// request and once a second. While playing it reads its clock every 40 ms,
// evaluates the scheduler at the show time, deforms the model, swaps in due
// background pictures from the media queue and draws the frame straight into
// a 32-bit bottom-up DIB section selected into the caller's memory DC (or,
// with OpenGL, on the caller's window DC, swapping its buffers); each drawn
// frame sets the frame-done event. Late frames are not caught up.
//
// Locks, always taken in this order: the player lock (model pointer,
// renderer), the face model's lock, the render lock (DC, DIB, size). The
// scheduler and the queue lock inside. Stop, Play, SetModel and the
// destructor wait for the thread without limit, so they must never be called
// holding the model lock or the render lock (the thread may be waiting for
// either).
// Called on the player thread itself (from a clock function, say), Stop only
// sets the stop event, and Play and SetModel do nothing.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "DibSection.h"
#include "Event.h"
#include "FaceModel.h"
#include "FapFrame.h"
#include "FapScheduler.h"
#include "MediaQueue.h"
#include "MemoryDC.h"
#include "PlayerClock.h"
#include "PlayerGlRenderer.h"
#include "SoftHeadRenderer.h"

class HeadPlayer {
public:
    static constexpr uint32_t kFrameMs = 40;
    static constexpr uint32_t kIdleRedrawMs = 1000;
    static constexpr int32_t kBackgroundSide = 256;  // pictures of any other size are skipped

    // Starts the thread; wait for GetReadyEvent before any further call.
    // renderLock (not null) and dc are borrowed and must outlive the player;
    // in software mode dc is a memory DC and the thread selects its DIB into
    // it. useOpenGL 1 asks for the OpenGL renderer on dc (a window DC) with
    // colourBits, made by the installed PlayerGlRendererFactory; without one,
    // or when it fails, no renderer is made and the thread draws nothing.
    // cpuPath chooses the software device's build. A null clock installs
    // DefaultClock; noOffset 1 takes the clock's values as show times, 0
    // measures them from the value read when playback starts.
    HeadPlayer(std::recursive_mutex* renderLock, DeviceContext* dc, int32_t useOpenGL,
               int32_t colourBits, int32_t cpuPath, PlayerClockFn clock, void* clockData,
               int32_t noOffset);
    // Sets quit, waits for the thread to end (playback ends without
    // CLOCK_STOP and without restoring the pose) and joins it. Never called
    // on the player thread.
    virtual ~HeadPlayer();

    HeadPlayer(const HeadPlayer&) = delete;
    HeadPlayer& operator=(const HeadPlayer&) = delete;

    // Stops playback, then draws `model` (borrowed; null draws no head).
    void SetModel(FaceModel* model);
    // Refused (0) while playing. A null function installs DefaultClock.
    int32_t SetClock(PlayerClockFn clock, void* data, int32_t noOffset);
    // Stops, then starts playback when a model is set. armEnd 1 ends it once
    // the show time reaches endTime, or with endTime 0 once the scheduler has
    // no further events; armEnd 0 plays until Stop.
    void Play(int32_t armEnd, int32_t endTime);
    // Sets stop and waits until the playback asked for before the call (if
    // any) has ended; at once when the player is idle. A Play from another
    // thread meanwhile starts a playback of its own, which Stop leaves.
    void Stop();
    int32_t IsBusy() const;

    void ArmEndTime(int32_t endTime);
    void DisarmEndTime();
    int32_t IsEndTimeArmed() const;

    // Stores the size under the render lock; the thread rebuilds its surface
    // before its next frame, each side kept within 1 to kMaxFrameSide.
    void Resize(int32_t width, int32_t height);
    void RequestRepaint();

    // Set once the thread has made its renderer.
    Event& GetReadyEvent() { return m_ready; }
    // Set after every drawn frame; auto-reset.
    Event& GetFrameDoneEvent() { return m_frameDone; }
    FapScheduler& GetScheduler() { return m_scheduler; }
    MediaQueue& GetMediaQueue() { return m_media; }

    // The thread's frame steps. Each takes the locks it needs itself, in the
    // documented order, so another thread may call them while the player is
    // idle (a benchmark does).
    // The last evaluated frame into the model, then its deformation.
    void ApplyFapFrame();
    // A picture that decodes to 256 x 256 into the background slot; null or
    // empty clears the slot to transparent black. Nothing without a model.
    void LoadBackground(const char* path);
    void DrawBackgroundQuads();
    void DrawOverlayQuads();
    // Draws background, head and overlay into the surface and sets
    // frame-done; draws nothing without a renderer or while the last resize
    // could not make a surface.
    void RenderFrame();
    // Replaces the DIB by one of the stored size and points the renderer at
    // it; with OpenGL, sizes the renderer's viewport instead.
    void ResizeSurface();

private:
    class Locks;

    void ThreadProc();
    void CreateRenderer();
    void DestroySurface();
    // Idle until start or quit; false on quit.
    bool Idle();
    // One playback; false when it ended by quit.
    bool PlayShow();
    // The resize if one is pending, then a frame, under all three locks.
    void DrawPendingFrame();
    // The playbacks asked for up to `ended` have ended: wakes their Stops.
    void EndRuns(uint64_t ended);
    bool IsPlayerThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

    Event m_ready{true, false};
    Event m_frameDone{false, false};
    FapScheduler m_scheduler;
    MediaQueue m_media;
    std::recursive_mutex* const m_renderLock;
    DeviceContext* const m_dc;
    MemoryDC* const m_memoryDC;  // dc in software mode
    std::unique_ptr<DibSection> m_dib;
    DibSection* m_previousBitmap = nullptr;
    void* m_dibBits = nullptr;
    bool m_surfaceLost = false;  // the last resize could not allocate its DIB
    const int32_t m_useOpenGL;
    const int32_t m_colourBits;
    const int32_t m_cpuPath;
    std::unique_ptr<PlayerGlRenderer> m_glRenderer;
    std::unique_ptr<SoftHeadRenderer> m_softRenderer;
    std::recursive_mutex m_playerLock;
    FaceModel* m_model = nullptr;
    PlayerClockFn m_clock = nullptr;
    void* m_clockData = nullptr;
    DefaultClockState m_defaultClockState;
    int32_t m_noOffset = 0;
    int32_t m_now = 0;
    int32_t m_offset = 0;
    std::atomic<int32_t> m_endTime{0};
    Event m_resize{false, false};
    Event m_exited{true, false};
    Event m_quit{true, false};
    Event m_stop{true, false};
    Event m_idle{true, true};
    Event m_start{false, false};
    Event m_endArmed{true, false};
    Event m_repaint{false, true};  // set, so the first wait draws at once
    int32_t m_newWidth = 1;
    int32_t m_newHeight = 1;
    FapFrame m_frame{};
    // Playbacks counted for Stop: asked for by Play, taken by the thread,
    // ended. Under m_runLock, which Play takes after the player lock and
    // Stop alone.
    std::mutex m_runLock;
    std::condition_variable m_runEnded;
    uint64_t m_runsAsked = 0;
    uint64_t m_runTaken = 0;  // the thread's alone
    uint64_t m_runsEnded = 0;
    std::thread m_thread;
};
