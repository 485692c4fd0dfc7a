// Playing the current show in the Project Window's preview: the show's
// events go to the preview's player, the speech mixed with the due sound
// clips streams through the sound device, and the stream's elapsed time
// drives the player's clock. Three tests play short built-in sequences on
// the player's own clock. Everything here runs on the user-interface thread
// while the player is idle; the clock runs on the player thread.
#pragma once
#include <cstdint>
#include <memory>

#include "FaceModel.h"
#include "HeadPlayer.h"
#include "MessageSink.h"
#include "ProgramFolder.h"
#include "ShowClock.h"
#include "ShowData.h"
#include "ShowPackage.h"
#include "SoundDevice.h"
#include "SoundStream.h"
#include "WaveFormatEx.h"

// The sound device or stream could not be opened.
inline constexpr int32_t IDS_SOUND_DEVICE_FAILED = 59429;

// PCM, mono, 16,000 Hz, 16 bits: the format of the speech and the preview.
WAVEFORMATEX PreviewWaveFormat();

class CShowPlayback {
public:
    // The warning goes to `sink` (borrowed, may be null).
    explicit CShowPlayback(MessageSink* sink) : m_sink(sink) {}
    // Closes the stream, releases the device, deletes the temporary wave.
    ~CShowPlayback();
    CShowPlayback(const CShowPlayback&) = delete;
    CShowPlayback& operator=(const CShowPlayback&) = delete;

    // Makes the device, the stream and the temporary wave's name; 0 when
    // the name cannot be had.
    int32_t Create();

    // The show (borrowed) from its range's start to its end, or nothing when
    // a precondition is not met or the range is empty. `window` owns the
    // sound.
    void Play(const void* window, FaceModel* model, ShowData* show, const ShowPackage* package,
              HeadPlayer* player);
    static void Stop(HeadPlayer* player);
    static void SpeechTest(HeadPlayer* player);
    static void BlinkTest(HeadPlayer* player);
    static void HeadMotionTest(HeadPlayer* player);

    int32_t MakeTemporaryWave(ShowData& show, MediaQueue& media, const WAVEFORMATEX& format, uint32_t startMs,
                              uint32_t endMs);

    const char* GetTemporaryWavePath() const { return m_wavePath; }
    SoundStream* GetStream() const { return m_stream.get(); }
    SoundDevice* GetDevice() const { return m_device.get(); }
    const WAVEFORMATEX& GetFormat() const { return m_format; }

private:
    void Warn();

    MessageSink* m_sink;
    WAVEFORMATEX m_format = PreviewWaveFormat();
    std::unique_ptr<SoundDevice> m_device;
    std::unique_ptr<SoundStream> m_stream;
    ShowClockData m_clock;
    char m_wavePath[kMaxPath] = "";
};
