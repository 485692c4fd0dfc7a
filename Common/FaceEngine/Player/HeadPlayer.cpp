#include "HeadPlayer.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "HeadFrame.h"
#include "RasterizerBuild.h"
#include "SteadyTime.h"
#include "TextureImage.h"
#include "TextureSlot.h"

// The player lock, the model's lock (when asked and a model is set) and the
// render lock (when asked): taken in that order and released in reverse.
class HeadPlayer::Locks {
public:
    static constexpr int kModel = 1;
    static constexpr int kRender = 2;

    Locks(HeadPlayer& player, int which) : m_player(player) {
        m_player.m_playerLock.lock();
        m_model = m_player.m_model;
        if ((which & kModel) && m_model != nullptr) {
            m_locked = m_model;
            m_locked->Lock();
        }
        if (which & kRender) {
            m_render = m_player.m_renderLock;
            m_render->lock();
        }
    }
    ~Locks() {
        if (m_render != nullptr) {
            m_render->unlock();
        }
        if (m_locked != nullptr) {
            m_locked->Unlock();
        }
        m_player.m_playerLock.unlock();
    }
    Locks(const Locks&) = delete;
    Locks& operator=(const Locks&) = delete;

    // The model as it was when the locks were taken.
    FaceModel* Model() const { return m_model; }

private:
    HeadPlayer& m_player;
    FaceModel* m_model = nullptr;
    FaceModel* m_locked = nullptr;
    std::recursive_mutex* m_render = nullptr;
};

HeadPlayer::HeadPlayer(std::recursive_mutex* renderLock, DeviceContext* dc, int32_t useOpenGL,
                       int32_t colourBits, int32_t cpuPath, PlayerClockFn clock, void* clockData,
                       int32_t noOffset)
    : m_renderLock(renderLock),
      m_dc(dc),
      m_memoryDC(useOpenGL ? nullptr : dynamic_cast<MemoryDC*>(dc)),
      m_useOpenGL(useOpenGL),
      m_colourBits(colourBits),
      m_cpuPath(cpuPath) {
    SetClock(clock, clockData, noOffset);
    m_thread = std::thread(&HeadPlayer::ThreadProc, this);
}

HeadPlayer::~HeadPlayer() {
    m_quit.Set();
    m_exited.Wait(kWaitInfinite);
    m_thread.join();
}

void HeadPlayer::SetModel(FaceModel* model) {
    if (IsPlayerThread()) {
        return;
    }
    Stop();
    std::lock_guard<std::recursive_mutex> guard(m_playerLock);
    m_model = model;
    if (m_softRenderer) {
        m_softRenderer->SetModel(model);
        m_softRenderer->ResetCamera();
    }
    if (m_glRenderer) {
        m_glRenderer->SetModel(model);
    }
}

int32_t HeadPlayer::SetClock(PlayerClockFn clock, void* data, int32_t noOffset) {
    if (IsBusy()) {
        return 0;
    }
    std::lock_guard<std::recursive_mutex> guard(m_playerLock);
    if (clock == nullptr) {
        m_clock = DefaultClock;
        m_clockData = &m_defaultClockState;
        m_noOffset = 0;
    } else {
        m_clock = clock;
        m_clockData = data;
        m_noOffset = noOffset;
    }
    return 1;
}

void HeadPlayer::Play(int32_t armEnd, int32_t endTime) {
    if (IsPlayerThread()) {
        return;
    }
    Stop();
    std::lock_guard<std::recursive_mutex> guard(m_playerLock);
    if (m_model == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> runs(m_runLock);
    m_stop.Reset();
    m_idle.Reset();
    if (armEnd) {
        ArmEndTime(endTime);
    } else {
        DisarmEndTime();
    }
    ++m_runsAsked;
    m_start.Set();
}

void HeadPlayer::Stop() {
    std::unique_lock<std::mutex> runs(m_runLock);
    // The playbacks asked for so far: Stop waits for these alone, so a Play
    // from another thread after this point neither loses this stop (Play
    // clears the stop event) nor holds Stop until its own playback ends.
    const uint64_t asked = m_runsAsked;
    m_stop.Set();
    // The thread cannot wait for itself to end a playback.
    if (!IsPlayerThread()) {
        m_runEnded.wait(runs, [&] { return m_runsEnded >= asked; });
    }
}

void HeadPlayer::EndRuns(uint64_t ended) {
    {
        std::lock_guard<std::mutex> runs(m_runLock);
        m_runsEnded = std::max(m_runsEnded, ended);
    }
    m_runEnded.notify_all();
}

int32_t HeadPlayer::IsBusy() const {
    return m_idle.IsSet() ? 0 : 1;
}

void HeadPlayer::ArmEndTime(int32_t endTime) {
    m_endTime = endTime;
    m_endArmed.Set();
}

void HeadPlayer::DisarmEndTime() {
    m_endArmed.Reset();
}

int32_t HeadPlayer::IsEndTimeArmed() const {
    return m_endArmed.IsSet() ? 1 : 0;
}

void HeadPlayer::Resize(int32_t width, int32_t height) {
    std::lock_guard<std::recursive_mutex> guard(*m_renderLock);
    m_newWidth = width;
    m_newHeight = height;
    m_resize.Set();
}

void HeadPlayer::RequestRepaint() {
    m_repaint.Set();
}

void HeadPlayer::ApplyFapFrame() {
    Locks locks(*this, Locks::kModel);
    FaceModel* model = locks.Model();
    if (model == nullptr) {
        return;
    }
    for (int32_t fap = 0; fap < FaceModel::kFapCount; ++fap) {
        model->SetFap(fap, m_frame[fap]);
    }
    model->ApplyFaps();
}

void HeadPlayer::LoadBackground(const char* path) {
    constexpr size_t kTexels = size_t{kBackgroundSide} * kBackgroundSide;
    // Decoded before the locks are taken: the frame need not wait for it.
    std::unique_ptr<TextureImage> picture;
    if (path != nullptr && path[0] != '\0') {
        // Refused by its header when it has another size, before any decoding.
        picture = std::make_unique<TextureImage>(path, 0, kBackgroundSide, kBackgroundSide);
        if (!picture->IsLoaded()) {
            return;
        }
    }
    Locks locks(*this, Locks::kModel);
    FaceModel* model = locks.Model();
    if (model == nullptr) {
        return;
    }
    if (picture) {
        model->SetTexture(picture->GetPixels(), kBackgroundSide, kBackgroundSide,
                          kTextureSlotBackground);
    } else {
        std::vector<uint8_t> clear(kTexels * kTextureSlotTexelBytes, 0);
        model->SetTexture(clear.data(), kBackgroundSide, kBackgroundSide, kTextureSlotBackground);
    }
}

void HeadPlayer::DrawBackgroundQuads() {
    Locks locks(*this, Locks::kModel);
    if (locks.Model() != nullptr && m_softRenderer) {
        DrawBackgroundQuad(*m_softRenderer);
    }
}

void HeadPlayer::DrawOverlayQuads() {
    Locks locks(*this, Locks::kModel);
    if (locks.Model() != nullptr && m_softRenderer) {
        DrawOverlayQuad(*m_softRenderer);
    }
}

void HeadPlayer::RenderFrame() {
    Locks locks(*this, Locks::kModel | Locks::kRender);
    if (m_glRenderer) {
        m_glRenderer->DrawFrame(locks.Model() != nullptr);
        m_frameDone.Set();
        return;
    }
    if (!m_softRenderer || m_surfaceLost) {
        return;
    }
    // Without a model the frame is only cleared: no quads, no head.
    DrawHeadFrame(*m_softRenderer, locks.Model() != nullptr);
    m_frameDone.Set();
}

void HeadPlayer::ResizeSurface() {
    Locks locks(*this, Locks::kModel | Locks::kRender);
    int32_t width = std::clamp(m_newWidth, 1, kMaxFrameSide);
    int32_t height = std::clamp(m_newHeight, 1, kMaxFrameSide);
    if (m_useOpenGL) {
        if (m_glRenderer) {
            m_glRenderer->Resize(width, height);
        }
        return;
    }
    if (m_memoryDC == nullptr) {
        return;
    }
    DestroySurface();
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;  // positive: rows bottom-up, as the renderer draws them
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4;
    header.biXPelsPerMeter = 100;
    header.biYPelsPerMeter = 100;
    m_dib = DibSection::Create(header);
    // Without a surface the renderer would still point at the freed bits.
    m_surfaceLost = !m_dib;
    if (!m_dib) {
        return;
    }
    m_previousBitmap = m_memoryDC->SelectBitmap(m_dib.get());
    m_dibBits = m_dib->GetBits();
    if (m_softRenderer) {
        m_softRenderer->SetViewport(width, height, m_dibBits);
    }
}

void HeadPlayer::DestroySurface() {
    if (m_dib) {
        m_memoryDC->SelectBitmap(m_previousBitmap);
        m_previousBitmap = nullptr;
        m_dib.reset();
    }
    m_dibBits = nullptr;
}

void HeadPlayer::CreateRenderer() {
    Locks locks(*this, Locks::kModel | Locks::kRender);
    if (m_useOpenGL) {
        PlayerGlRendererFactory factory = GetPlayerGlRendererFactory();
        if (factory != nullptr && m_dc != nullptr) {
            m_glRenderer = factory(m_dc, locks.Model(), m_colourBits);
        }
        return;
    }
    try {
        m_softRenderer = std::make_unique<SoftHeadRenderer>(locks.Model(), m_cpuPath);
    } catch (const std::bad_alloc&) {
        return;  // no renderer: the thread runs and draws nothing
    }
    m_softRenderer->SetPerspective(0);
    m_softRenderer->SetSquareOrtho(0);
    m_softRenderer->ResetCamera();
}

void HeadPlayer::DrawPendingFrame() {
    Locks locks(*this, Locks::kModel | Locks::kRender);
    if (m_resize.Wait(0)) {
        ResizeSurface();
    }
    RenderFrame();
}

bool HeadPlayer::Idle() {
    for (;;) {
        int32_t woken = WaitAny({&m_repaint, &m_start, &m_quit}, kIdleRedrawMs);
        if (woken == 1) {
            {
                // One start may stand for several Plays made before it was
                // taken: this playback is the last of them.
                std::lock_guard<std::mutex> runs(m_runLock);
                m_runTaken = m_runsAsked;
            }
            m_idle.Reset();
            Locks locks(*this, Locks::kModel);
            if (locks.Model() != nullptr) {
                locks.Model()->SetAnimating(1);
            }
            return true;
        }
        if (woken == 2) {
            return false;
        }
        DrawPendingFrame();  // a repaint request or the once-a-second redraw
    }
}

bool HeadPlayer::PlayShow() {
    PlayerClockFn clock;
    void* clockData;
    int32_t noOffset;
    {
        Locks locks(*this, Locks::kModel);
        clock = m_clock;
        clockData = m_clockData;
        noOffset = m_noOffset;
        FaceModel* model = locks.Model();
        if (model != nullptr && !model->IsAtSavedPose(1)) {
            model->SaveVertices(1);
        }
    }
    // The clock is only ever called with no lock held.
    m_offset = noOffset ? 0 : clock(CLOCK_GET_TIME, clockData);
    LoadBackground(nullptr);

    uint32_t frameStart = timeGetTime();
    for (;;) {
        if (m_quit.IsSet()) {
            return false;
        }
        if (m_stop.IsSet()) {
            LoadBackground(nullptr);
            clock(CLOCK_STOP, clockData);
            RequestRepaint();
            break;
        }
        m_now = clock(CLOCK_GET_TIME, clockData);
        // Unsigned: a clock read with an offset may wrap.
        uint32_t showTime = static_cast<uint32_t>(m_now) - static_cast<uint32_t>(m_offset);

        m_scheduler.AdvanceClock(static_cast<int32_t>(showTime - m_scheduler.GetClock()));
        bool moreEvents = m_scheduler.Evaluate(m_frame) != 0;
        ApplyFapFrame();

        m_media.AdvanceClock(
            static_cast<int32_t>(showTime - static_cast<uint32_t>(m_media.GetClock())));
        char picture[kMaxPath];
        if (m_media.PopDueImage(picture)) {
            LoadBackground(picture);
        }

        DrawPendingFrame();

        if (m_endArmed.IsSet()) {
            uint32_t endTime = static_cast<uint32_t>(m_endTime.load());
            if (endTime != 0 ? showTime >= endTime : !moreEvents) {
                m_stop.Set();
            }
        }

        uint32_t spent = timeGetTime() - frameStart;
        if (spent < kFrameMs) {
            Sleep(kFrameMs - spent);
        }
        frameStart = timeGetTime();
    }

    {
        Locks locks(*this, Locks::kModel);
        if (FaceModel* model = locks.Model()) {
            // The neutral pose facing the front: the head's turn comes from
            // the FAPs, not from the vertices, so they go back to 0 as well.
            for (int32_t fap = 0; fap < FaceModel::kFapCount; ++fap) {
                model->SetFap(fap, 0);
            }
            model->ApplyFaps();
            model->RestoreVertices(1);
            model->SetAnimating(0);
        }
    }
    m_scheduler.Reset();
    m_media.Reset();
    return true;
}

void HeadPlayer::ThreadProc() {
    CreateRenderer();
    m_ready.Set();
    // Idle from the start, and again only once a show has ended: a Play made
    // before the thread first waits has already cleared it and must find it
    // cleared.
    while (Idle() && PlayShow()) {
        m_idle.Set();
        EndRuns(m_runTaken);
    }
    m_scheduler.Reset();
    m_media.Reset();
    {
        Locks locks(*this, Locks::kRender);
        m_glRenderer.reset();
        m_softRenderer.reset();
        DestroySurface();
    }
    // Nothing plays any more: no Stop waits for a playback.
    EndRuns(UINT64_MAX);
    m_exited.Set();
}
