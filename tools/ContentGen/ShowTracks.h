// Encoders of the show track elements (VISM, EXPR, MOTN, ACTN) and of the
// speech wave. Times are sample positions of the 16 kHz speech.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VisemeCueSpec {
    uint16_t viseme;
    int32_t start, end;
    int32_t value;  // strength in percent
};

struct ExpressionCueSpec {
    uint16_t expression;
    int32_t start, end;
    int32_t intensity;  // percent
};

struct MotionCueSpec {
    int16_t pitch, yaw, roll;
    int32_t start, end;
};

// An action of type 1: change to the pack's background of this display name.
struct BackgroundCueSpec {
    int32_t start, end;
    std::string name;
};

std::vector<uint8_t> EncodeVisemeTrack(const std::vector<VisemeCueSpec>& cues);
std::vector<uint8_t> EncodeExpressionTrack(const std::vector<ExpressionCueSpec>& cues);
std::vector<uint8_t> EncodeMotionTrack(const std::vector<MotionCueSpec>& cues);
std::vector<uint8_t> EncodeActionTrack(const std::vector<BackgroundCueSpec>& cues);

// A RIFF WAVE file: PCM, one channel, 16 bits.
std::vector<uint8_t> EncodeWave(const std::vector<int16_t>& samples, int32_t sampleRate);
