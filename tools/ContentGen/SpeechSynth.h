// The demo show's speech, synthesised with libespeak-ng and brought to the
// show's format: 16,000 samples per second, mono, 16 bits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kShowSampleRate = 16000;
constexpr int32_t kShowSamplesPerMs = kShowSampleRate / 1000;

struct PhonemeMark {
    std::string name;  // the synthesiser's phoneme mnemonic
    int32_t startMs = 0;
};

struct Speech {
    std::vector<int16_t> samples;  // at kShowSampleRate
    std::vector<PhonemeMark> phonemes;
};

// Speaks `text` with the named voice; false when the synthesiser cannot be
// started or produces nothing.
bool SynthesizeSpeech(const std::string& text, const char* voice, Speech& out);

// The synthesiser's own output: samples at its native rate, phoneme marks.
struct RawSpeech {
    int32_t sampleRate = 0;
    std::vector<int16_t> samples;
    std::vector<PhonemeMark> phonemes;
};

// Speaks `text` at `wordsPerMinute`; with phonemeInput, text in [[...]] is
// taken as phoneme mnemonics, untouched by spelling rules.
bool SynthesizeRaw(const std::string& text, const char* voice, int wordsPerMinute,
                   bool phonemeInput, RawSpeech& out);

// Windowed-sinc resampling of 16-bit mono samples.
std::vector<int16_t> ResamplePcm16(const std::vector<int16_t>& in, int32_t fromRate,
                                   int32_t toRate);
