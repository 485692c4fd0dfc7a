// What the sound tests share: PCM formats, and SDL's disk driver playing into
// a file of their own in a fresh temporary folder, so test programs that run
// side by side never share one (set before the audio subsystem starts).
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "WaveFormatEx.h"

// A PCM format of the channels, rate and bits given.
inline WAVEFORMATEX Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM_TAG;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

class DiskAudio {
public:
    // `delayMs`: the driver's sleep after each block; one longer than the
    // block makes a device that falls behind the wall clock.
    explicit DiskAudio(int delayMs = 30) {
        std::string pattern = (std::filesystem::temp_directory_path() / "pvaudioXXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            folder_ = pattern;
        }
        output_ = folder_ + "/output.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
        // The driver sleeps one callback's length (32 ms here) after each write, so
        // every late wake-up adds to its lag; a little less keeps it near the
        // wall clock on a busy machine.
        setenv("SDL_DISKAUDIODELAY", std::to_string(delayMs).c_str(), 1);
    }
    ~DiskAudio() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    DiskAudio(const DiskAudio&) = delete;
    DiskAudio& operator=(const DiskAudio&) = delete;

    const std::string& Folder() const { return folder_; }
    // Waits until the device has written `bytes` more than it had at the
    // call, for 30 s at most (a loaded machine; only a fault reaches it).
    bool WaitForMore(size_t bytes) const {
        const size_t start = Size();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Size() < start + bytes) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "awaited " << bytes << " bytes more sound output; it stayed at "
                              << Size();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // Everything the device has written so far.
    std::vector<uint8_t> Output() const {
        std::ifstream in(output_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    size_t Size() const {
        std::error_code missing;
        const auto size = std::filesystem::file_size(output_, missing);
        return missing ? 0 : static_cast<size_t>(size);
    }

    std::string folder_;
    std::string output_;
};
