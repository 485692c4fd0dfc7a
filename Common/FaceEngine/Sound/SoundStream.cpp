#include "SoundStream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "SteadyTime.h"

SoundStream::~SoundStream() {
    Close();
}

int32_t SoundStream::Open(const char* path, SoundDevice* device) {
    if (m_buffer || m_reader) {
        Close();
    }
    m_device = device;
    if (path == nullptr || device == nullptr || device->GetDevice() == nullptr) {
        return 0;
    }
    m_reader.reset(new (std::nothrow) WaveFileReader);
    if (!m_reader || !m_reader->Open(path)) {
        m_reader.reset();
        return 0;
    }
    const uint64_t perSecond = m_reader->GetAvgBytesPerSec();
    uint64_t bytes = std::min<uint64_t>(perSecond * m_bufferLength / 1000, m_reader->GetDataSize());
    if (bytes != 0) {
        // A ring the device plays through between two refills would loop a
        // short wave before a tick could silence it: such a wave is followed
        // by silence in a ring of kMinBufferMs.
        bytes = std::max<uint64_t>(bytes, perSecond * kMinBufferMs / 1000);
    }
    uint32_t block = std::max<uint32_t>(m_reader->GetBlockAlign(), 1);
    m_bufferBytes = static_cast<uint32_t>(bytes - bytes % block);  // whole sample blocks
    m_duration = m_reader->GetDuration();
    m_bufferDesc = DSBUFFERDESC{kBufferDescSize, 0, m_bufferBytes, 0, m_reader->GetFormat()};
    if (m_bufferBytes != 0) {
        m_buffer = device->GetDevice()->CreateStreamBuffer(m_bufferDesc);
    }
    m_bufferDesc.lpwfxFormat = nullptr;  // the reader's, read only while making the buffer
    if (!m_buffer) {
        Close();
        return 0;
    }
    Prime();
    return 1;
}

void SoundStream::Close() {
    Stop();
    WaitForTick();
    m_buffer.reset();
    if (m_reader) {
        m_reader->Close();
        m_reader.reset();
    }
    m_device = nullptr;
    m_primed = 0;
    m_bufferDesc = DSBUFFERDESC{};
    m_writePosition = 0;
    m_bufferLength = kBufferLengthMs;
    m_bufferBytes = 0;
    m_timerPeriod = kTimerPeriodMs;
    m_duration = 0;
    m_startTime = 0;
    m_lastTakeTime = 0;
    m_elapsed = 0;
    m_dataEnded = false;
    m_lastPlay = 0;
    m_playedBytes = 0;
}

void SoundStream::Play() {
    if (!m_buffer) {
        return;
    }
    Stop();
    WaitForTick();
    if (!m_primed) {
        Prime();
    }
    std::lock_guard<std::mutex> guard(m_stateLock);
    if (m_buffer->Play() != 1) {
        return;
    }
    m_startTime = timeGetTime();
    m_lastTakeTime = m_startTime;
    m_elapsed = 0;
    std::unique_ptr<PeriodicTimer> timer(new (std::nothrow) PeriodicTimer);
    if (!timer || timer->Start(m_timerPeriod, m_timerPeriod, this, SoundStreamTimerCallback) != 1) {
        m_buffer->Stop();  // no refills without a timer: the buffer would loop
        return;
    }
    m_timer = std::move(timer);
    m_playing = 1;
    m_primed = 0;  // the next Play starts from the beginning again
}

void SoundStream::Stop() {
    std::unique_ptr<PeriodicTimer> timer;
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        if (!m_playing) {
            return;
        }
        m_buffer->Stop();
        timer = std::move(m_timer);
        m_playing = 0;
    }
    // Outside the lock: a running tick may be on its way into Stop.
    timer.reset();
}

bool SoundStream::IsPlaying() const {
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_playing != 0;
}

void SoundStream::WaitForTick() {
    std::lock_guard<std::mutex> guard(m_tickLock);
}

int SoundStream::SoundStreamTimerCallback(void* stream) {
    return static_cast<SoundStream*>(stream)->OnTimer();
}

int SoundStream::OnTimer() {
    if (m_busy.exchange(1) == 1) {
        return 0;  // the previous tick still runs
    }
    // Held to the end: once it is released a Close may free the stream, so
    // busy is cleared before.
    std::lock_guard<std::mutex> guard(m_tickLock);
    int result = 0;
    const uint32_t now = timeGetTime();
    const uint32_t elapsed = now - m_startTime;
    CountPlayedBytes(now);
    const bool allPlayed = m_playedBytes >= m_reader->GetDataSize();
    // A device that stopped taking sound does not hold the show for ever;
    // one that only plays slowly is waited for, however far behind it is.
    const bool deviceStalled = now - m_lastTakeTime >= kDeviceStallMs;
    if (elapsed >= m_duration && (allPlayed || deviceStalled)) {
        m_elapsed = elapsed;
        Stop();
        result = 1;
    } else {
        // A device running late behind the wall clock has the last of the
        // data still to play: until it has, the clock stays short of the
        // show's last millisecond, where its player ends and releases the
        // device.
        m_elapsed = allPlayed ? elapsed : std::min(elapsed, HeldEndMs());
        result = Refill();
    }
    m_busy.exchange(0);
    return result;
}

int32_t SoundStream::Refill() {
    const uint32_t free = GetFreeBytes();
    if (free == 0) {
        return 0;
    }
    const uint32_t left = m_dataEnded ? 0 : m_reader->GetDataSize() - m_reader->GetBytesRead();
    if (left >= free) {
        return FillFromFile(free);
    }
    if (left == 0) {
        return FillSilence(free);
    }
    const int32_t result = FillFromFile(left);
    // Silence after the data keeps the looping buffer quiet until the
    // stream stops.
    FillSilence(free - left);
    return result;
}

void SoundStream::CountPlayedBytes(uint32_t now) {
    uint32_t play = 0;
    if (m_buffer->GetCurrentPosition(&play, nullptr) != 1) {
        return;
    }
    if (play != m_lastPlay) {
        m_lastTakeTime = now;
    }
    // The ticks come far more often than the device plays the whole buffer.
    m_playedBytes += (play + m_bufferBytes - m_lastPlay) % m_bufferBytes;
    m_lastPlay = play;
}

uint32_t SoundStream::HeldEndMs() const {
    return m_duration > kEndHoldMs ? m_duration - kEndHoldMs : 0;
}

void SoundStream::Prime() {
    if (m_primed) {
        return;
    }
    m_writePosition = 0;
    m_dataEnded = false;
    m_lastPlay = 0;
    m_playedBytes = 0;
    m_reader->RewindToData();
    m_buffer->SetCurrentPosition(0);
    FillFromFile(m_bufferBytes);
    m_primed = 1;
}

bool SoundStream::LockAtWritePosition(uint32_t n, Region& region) {
    return m_buffer->Lock(m_writePosition, n, &region.part1, &region.bytes1, &region.part2,
                          &region.bytes2) == 1;
}

void SoundStream::Silence(const Region& region, uint32_t from) const {
    uint8_t silence = m_reader->GetSilenceByte();
    if (from < region.bytes1) {
        std::memset(static_cast<uint8_t*>(region.part1) + from, silence, region.bytes1 - from);
        from = region.bytes1;
    }
    if (region.part2 != nullptr) {
        uint32_t into = from - region.bytes1;
        std::memset(static_cast<uint8_t*>(region.part2) + into, silence, region.bytes2 - into);
    }
}

int32_t SoundStream::FillFromFile(uint32_t n) {
    Region region;
    if (!LockAtWritePosition(n, region)) {
        return 0;
    }
    uint32_t read = m_reader->Read(static_cast<uint8_t*>(region.part1), region.bytes1);
    if (read == region.bytes1 && region.part2 != nullptr) {
        read += m_reader->Read(static_cast<uint8_t*>(region.part2), region.bytes2);
    }
    if (read < n) {
        // The data ended early or could not be read: what is left of the
        // region gets silence, not the sound that looped round.
        Silence(region, read);
        m_dataEnded = true;
    }
    m_writePosition = (m_writePosition + n) % m_bufferBytes;
    m_buffer->Unlock(region.part1, region.bytes1, region.part2, region.bytes2);
    return read == n ? 1 : 0;
}

int32_t SoundStream::FillSilence(uint32_t n) {
    Region region;
    if (!LockAtWritePosition(n, region)) {
        return 0;
    }
    Silence(region, 0);
    m_writePosition = (m_writePosition + n) % m_bufferBytes;
    m_buffer->Unlock(region.part1, region.bytes1, region.part2, region.bytes2);
    return 1;
}

uint32_t SoundStream::GetFreeBytes() const {
    uint32_t play = 0;
    if (m_buffer->GetCurrentPosition(&play, nullptr) != 1) {
        return 0;
    }
    // Equal cursors: the buffer is full.
    return play >= m_writePosition ? play - m_writePosition
                                   : play + m_bufferBytes - m_writePosition;
}
