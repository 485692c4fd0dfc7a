// Speech for training and testing: syllables spoken by espeak-ng as stressed
// phoneme input, separated by pauses, brought to the recognizer's format by
// sox and given a fixed low noise floor; with every phone's sample span.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Feature;

struct UtteranceSpec {
    std::string voice;  // "es", "es-419", with a "+variant"
    int wordsPerMinute = 150;
    std::vector<int> syllables;  // lexicon ids
};

struct PhoneSpan {
    int phone = 0;  // recognizer phone id
    int32_t start = 0;  // first sample
    int32_t end = 0;    // one past the last
};

struct Utterance {
    UtteranceSpec spec;
    std::vector<int16_t> samples;  // kSampleRate, 16 bits
    std::vector<PhoneSpan> phones;  // the whole recording, silences included
};

// Synthesises, resamples (sox, through a temporary file in scratchFolder) and
// adds the noise floor; false with a message in error.
bool MakeUtterance(const UtteranceSpec& spec, const std::string& scratchFolder, int noiseSeed,
                   Utterance& out, std::string& error);

// White noise at the fixed floor level from seed.
std::vector<int16_t> NoiseFloor(size_t count, uint32_t seed);

// A 16-bit mono PCM wave at the recognizer's rate.
bool WriteWave(const std::string& path, const std::vector<int16_t>& samples);

// The feature vectors of a wave as a recognition run takes them (its noise
// compensation recomputed from the wave, the speech start awaited); the
// first vector is front-end frame firstFrame.
struct FeatureFrames {
    int firstFrame = 0;
    std::vector<std::vector<float>> vectors;
};
bool ExtractFeatures(Feature& feature, const std::string& wavePath, FeatureFrames& out);
