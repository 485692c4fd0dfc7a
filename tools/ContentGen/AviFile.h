// An AVI file of one video stream and one PCM sound stream beside it: each
// video frame followed by the sound of its time, and an idx1 index of both.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AviStreams {
    std::string videoHandler;           // four characters: the video's FourCC
    std::vector<uint8_t> videoFormat;   // its strf chunk: a BITMAPINFOHEADER and its extension
    int32_t width = 0;
    int32_t height = 0;
    uint32_t framesPerSecond = 25;
    std::vector<std::vector<uint8_t>> frames;
    // 16-bit PCM of the rate and channels given; pieces[n] plays with frame n.
    uint32_t soundRate = 16000;
    uint16_t soundChannels = 1;
    std::vector<std::vector<uint8_t>> soundPieces;
};

// The file's bytes.
std::vector<uint8_t> EncodeAvi(const AviStreams& streams);
