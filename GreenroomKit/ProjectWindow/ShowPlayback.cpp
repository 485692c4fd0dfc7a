/*
 * Runs a show or a short test sequence in a head player. For a show, the cues are queued into the
 * player's scheduler and media queue, the sound is mixed to a temporary wave, and the stream
 * playing that wave becomes the player's clock. A test uses the scheduler alone and needs neither
 * wave nor device. Create must come before Play, which otherwise returns without doing anything.
 */
#include "ShowPlayback.h"

#include <unistd.h>

#include "ShowSchedule.h"
#include "TempFileName.h"
#include "TemporaryWave.h"

WAVEFORMATEX PreviewWaveFormat() {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM_TAG;
    f.nChannels = 1;
    f.nSamplesPerSec = 16000;
    // Two bytes a sample on one channel: 16,000 * 2 = 32,000 bytes a second.
    f.nAvgBytesPerSec = 32000;
    f.nBlockAlign = 2;
    f.wBitsPerSample = 16;
    f.cbSize = 0;
    return f;
}

CShowPlayback::~CShowPlayback() {
    // The stream goes first because it was opened on the device.
    if (m_stream) m_stream->Close();
    m_stream.reset();
    if (m_device) m_device->Release();
    m_device.reset();
    // The path stays empty until Create fills it in, and then there is no file to delete.
    if (m_wavePath[0]) unlink(m_wavePath);
}

int32_t CShowPlayback::Create() {
    m_device = std::make_unique<SoundDevice>();
    m_stream = std::make_unique<SoundStream>();
    m_format = PreviewWaveFormat();
    return MakeTempFileName("wav", 0, m_wavePath);
}

void CShowPlayback::Warn() {
    if (m_sink) m_sink->ShowMessage(IDS_SOUND_DEVICE_FAILED, {});
}

int32_t CShowPlayback::MakeTemporaryWave(ShowData& show, MediaQueue& media, const WAVEFORMATEX& format,
                                         uint32_t startMs, uint32_t endMs) {
    return ::MakeTemporaryWave(show, media, format, startMs, endMs, m_wavePath);
}

void CShowPlayback::Play(const void* window, FaceModel* model, ShowData* show, const ShowPackage* package,
                         HeadPlayer* player) {
    if (!model || !show || show->GetSampleCount() == 0 || !package || !player || player->IsBusy() ||
        !m_device || !m_stream)
        return;
    if (!m_device->Open(window, &m_format)) return Warn();
    // An empty range (speech under 16 samples, a selection within one ms)
    // plays nothing: its end time, range end - 1, would not come.
    const PlayRange range = ShowPlayRange(*show);
    if (range.IsEmpty()) return;

    FapScheduler& scheduler = player->GetScheduler();
    MediaQueue& media = player->GetMediaQueue();
    // Both queues are emptied so that cues left from an earlier run do not play again.
    scheduler.Reset();
    media.Reset();
    PlayerEventSink sink(scheduler, media);
    QueueShowEvents(*show, *package, range, sink);

    // Must follow the queueing above, since the mix takes its clips from the media queue.
    if (!MakeTemporaryWave(*show, media, m_format, range.startMs, range.endMs)) return;
    if (!m_stream->Open(m_wavePath, m_device.get())) return Warn();

    m_clock.stream.store(m_stream.get());
    m_clock.device = m_device.get();
    m_clock.startOffset.store(static_cast<int32_t>(range.startMs));
    m_clock.show.store(show);
    // The clock data is filled in before the player gets it, because the player thread reads it.
    player->SetClock(ShowClock, &m_clock, 1);
    m_stream->Play();
    // The range's end is exclusive, so a show of 10,000 ms plays to end time 9,999.
    player->Play(1, static_cast<int32_t>(range.endMs - 1));
}

void CShowPlayback::Stop(HeadPlayer* player) {
    if (player) player->Stop();
}

namespace {

// A built-in sequence on the player's own clock; it stops when it has run.
void PlayTest(HeadPlayer* player, TestSequence test) {
    if (!player || player->IsBusy()) return;
    FapScheduler& scheduler = player->GetScheduler();
    scheduler.Reset();
    PlayerEventSink sink(scheduler, player->GetMediaQueue());
    QueueTestSequence(test, sink);
    // Replaces the sound clock that an earlier show may have left set.
    player->SetClock(nullptr, nullptr, 0);
    player->Play(1, 0);
}

}  // namespace

void CShowPlayback::SpeechTest(HeadPlayer* player) {
    PlayTest(player, TestSequence::Speech);
}

void CShowPlayback::BlinkTest(HeadPlayer* player) {
    PlayTest(player, TestSequence::Blink);
}

void CShowPlayback::HeadMotionTest(HeadPlayer* player) {
    PlayTest(player, TestSequence::HeadMotion);
}
