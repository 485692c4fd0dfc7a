/*
 * Holds a ring of sample bytes that the program fills through Lock and Unlock and that MixInto
 * adds to the output. m_lock guards the cursor, the playing flag and the record of the locked
 * region. The samples themselves are written outside it, which works because PlayableBytes ends
 * the mixing where the locked region begins. Ring distances are computed as (to + m_size - from) %
 * m_size; adding m_size keeps the unsigned difference from dropping below zero.
 */
#include "StreamBuffer.h"

#include <algorithm>
#include <cstring>

#include "AudioDevice.h"

namespace {

// Adds `bytes` of samples into `out`, saturating; the output holds silence
// or what other buffers mixed in before.
void MixSamples(uint8_t* out, const uint8_t* in, uint32_t bytes, const WAVEFORMATEX& format) {
    if (format.wBitsPerSample == 8) {
        for (uint32_t i = 0; i < bytes; ++i) {
            // 8-bit samples are centred on 0x80, so one centre is taken off the sum: silence plus
            // silence is 0x80 + 0x80 - 0x80 = 0x80.
            int sum = int{out[i]} + int{in[i]} - 0x80;
            out[i] = static_cast<uint8_t>(std::clamp(sum, 0, 0xFF));
        }
        return;
    }
    for (uint32_t i = 0; i + 1 < bytes; i += 2) {
        int16_t a;
        int16_t b;
        std::memcpy(&a, out + i, 2);
        std::memcpy(&b, in + i, 2);
        auto sum = static_cast<int16_t>(std::clamp(int{a} + int{b}, -32768, 32767));
        std::memcpy(out + i, &sum, 2);
    }
}

}  // namespace

StreamBuffer::StreamBuffer(std::shared_ptr<AudioMixer> mixer, const WAVEFORMATEX& format,
                           uint32_t bytes)
    : m_mixer(std::move(mixer)),
      m_format(format),
      m_size(bytes),
      m_data(new uint8_t[bytes]) {
    // The array comes uninitialised from new, so a buffer played before its first write gives
    // silence.
    std::memset(m_data.get(), SilenceByteOf(format), bytes);
}

StreamBuffer::~StreamBuffer() {
    // The callback holds the mixer's lock while it plays: once this buffer
    // is off the list nothing reads it.
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    auto& list = m_mixer->buffers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

int32_t StreamBuffer::Play() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_playing = true;
    return 1;
}

void StreamBuffer::Stop() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_playing = false;
}

bool StreamBuffer::IsPlaying() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_playing;
}

int32_t StreamBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) const {
    if (play == nullptr && write == nullptr) {
        return 0;
    }
    // Both cursors are read under one lock, so they belong to the same moment.
    std::lock_guard<std::mutex> guard(m_lock);
    if (play != nullptr) {
        *play = m_play;
    }
    if (write != nullptr) {
        *write = m_play;
    }
    return 1;
}

int32_t StreamBuffer::SetCurrentPosition(uint32_t position) {
    std::lock_guard<std::mutex> guard(m_lock);
    // The second test asks how far the position lies into the locked region: with size 8 and 2
    // bytes locked at 6, position 7 gives (7 + 8 - 6) % 8 = 1, below 2, and is refused.
    if (position >= m_size ||
        (m_locked && (position + m_size - m_lockOffset) % m_size < m_lockBytes)) {
        return 0;
    }
    m_play = position;
    return 1;
}

int32_t StreamBuffer::Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1,
                           void** part2, uint32_t* bytes2) {
    if (part1 == nullptr || bytes1 == nullptr || part2 == nullptr || bytes2 == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_locked || offset >= m_size || bytes == 0 || bytes > m_size) {
        return 0;
    }
    m_locked = true;
    m_lockOffset = offset;
    m_lockBytes = bytes;
    // With size 100, locking 40 bytes at 80 gives a first part of 20 and a second of 20 from the
    // start.
    uint32_t first = std::min(bytes, m_size - offset);
    *part1 = m_data.get() + offset;
    *bytes1 = first;
    *part2 = first < bytes ? m_data.get() : nullptr;
    *bytes2 = bytes - first;
    return 1;
}

int32_t StreamBuffer::Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Works the two parts out again from the stored region, so the pointers can be compared with
    // what Lock returned.
    uint32_t first = std::min(m_lockBytes, m_size - m_lockOffset);
    void* expected2 = first < m_lockBytes ? m_data.get() : nullptr;
    if (!m_locked || part1 != m_data.get() + m_lockOffset || part2 != expected2 ||
        bytes1 > first || bytes2 > m_lockBytes - first) {
        return 0;
    }
    m_locked = false;
    return 1;
}

uint32_t StreamBuffer::PlayableBytes() const {
    if (!m_locked) {
        return m_size;
    }
    uint32_t intoLock = (m_play + m_size - m_lockOffset) % m_size;
    if (intoLock < m_lockBytes) {
        return 0;  // the cursor stands in the locked region
    }
    // Not 0 here: a cursor at the region's first byte was caught above, since a locked region has
    // at least one byte.
    return (m_lockOffset + m_size - m_play) % m_size;
}

void StreamBuffer::MixInto(uint8_t* out, uint32_t bytes) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_playing) {
        return;
    }
    uint32_t left = std::min(bytes, PlayableBytes());
    // Whole sample blocks only, so a channel never lands in another's place.
    uint32_t block = std::max<uint32_t>(m_format.nBlockAlign, 1);
    left -= left % block;
    while (left > 0) {
        // Each run ends at the ring's end at the latest. With size 8, cursor 6 and 4 bytes to
        // play, the runs are 2 and 2 and the cursor ends at 2.
        uint32_t run = std::min(left, m_size - m_play);
        MixSamples(out, m_data.get() + m_play, run, m_format);
        out += run;
        left -= run;
        m_play = (m_play + run) % m_size;
    }
}
