// Speech for training and testing: syllables spoken by espeak-ng or by
// festival, one by one with pauses between them or read as one phrase, with
// every phone's sample span, then resampled to the recognizer's rate and put
// through the recording conditions of Conditions.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Conditions.h"
#include "Festival.h"

class Feature;

enum class Family { kEspeak, kFestival, kSilence };

// How the syllables are said. Isolated: each stressed on its own (espeak-ng's
// phoneme input, festival a sentence each), the pauses between them set by
// the conditions. Commas and connected: the text reader reads them as one
// phrase, with commas between them or blanks only, pausing where it will.
enum class Style { kIsolated, kCommas, kConnected };

// "isolated", "commas", "connected".
const char* StyleName(Style style);

struct UtteranceSpec {
    Family family = Family::kEspeak;
    std::string voice;  // espeak-ng "es", "es-419", with a "+variant"; festival "czech_dita"
    double rate = 150;  // espeak-ng: words a minute; festival: duration stretch
    std::vector<int> syllables;  // lexicon ids; none for a recording of silence or noise alone
    Style style = Style::kIsolated;
    // Isolated espeak-ng speech: each syllable a sentence of its own, read
    // as text, as from its command line; else one sentence of phonemes.
    bool sentences = false;
    Conditions conditions;
    std::string condition = "clean";  // a held-out recording's conditions, by name
};

struct PhoneSpan {
    int phone = 0;  // recognizer phone id
    int32_t start = 0;  // first sample
    int32_t end = 0;    // one past the last
};

// A synthesiser's output at its own rate: silence, then consonant and vowel
// for each syllable, a silence between two syllables where it paused, and a
// silence at the end.
struct NativeSpeech {
    int32_t sampleRate = 0;
    std::vector<int16_t> samples;
    std::vector<PhoneSpan> phones;
};

struct Utterance {
    UtteranceSpec spec;
    std::vector<int16_t> samples;  // kSampleRate, 16 bits
    std::vector<PhoneSpan> phones;  // the whole recording, silences included
};

// The index of each syllable's consonant in phones; its vowel follows it.
std::vector<size_t> SyllableOnsets(const std::vector<PhoneSpan>& phones);

// espeak-ng speaks the syllables; false when its phonemes are not the
// syllables' (error says so).
bool SpeakWithEspeak(const UtteranceSpec& spec, NativeSpeech& out, std::string& error);

// festival's segments as phone spans; false when they are not the syllables'.
bool FromFestival(const FestivalSpeech& speech, const UtteranceSpec& spec, NativeSpeech& out, std::string& error);

// Syllables said one by one as one utterance: the silence after each and
// the silence before the next become one pause.
NativeSpeech Join(const std::vector<NativeSpeech>& parts);

// The recording: pauses set, resampled at the conditions' speed, then
// levels, gain, breaths, the acoustics (sox's scratch files in scratch),
// offset and noise floor. An empty native speech gives silence or noise
// alone. False with a message in error when sox failed.
bool Render(const NativeSpeech& speech, const UtteranceSpec& spec, const std::string& scratch, Utterance& out,
            std::string& error);

// Windowed-sinc resampling by any ratio (output rate over input rate), the
// kernel tabulated at 1/256 of an input sample and narrowed below the
// output's Nyquist frequency when the rate goes down.
std::vector<int16_t> Resample(const std::vector<int16_t>& in, double ratio);

// White noise at about -72 dBFS from seed: the configuration's noise wave.
std::vector<int16_t> NoiseFloor(size_t count, uint32_t seed);

// The 44-byte header of a mono wave at the recognizer's rate: format tag 1
// (PCM) or 3 (float), and the data chunk's size in bytes.
std::string WaveHeader(uint16_t tag, uint16_t bitsPerSample, uint32_t dataBytes);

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
