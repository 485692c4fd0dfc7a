// What a recording goes through between the synthesiser and the recognizer
// in real use: another speaking speed and pitch, pauses of any length, a
// level anywhere from quiet to near full scale, gain that moves from one
// syllable to the next, a DC offset and a noise floor from digital zero to
// about -40 dBFS, white or coloured. Deterministic: the same conditions and
// seed give the same samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class NoiseKind { kNone, kWhite, kPink, kBrown, kBabble };  // babble: other talkers (Babble.h)

// A colouring of the speech by microphone, room and recorder, as a
// second-order section: a peak or dip, a shelf above a corner (the tilt of
// a voice or a microphone), or a low-pass or high-pass (a recording of less
// bandwidth).
enum class FilterKind { kPeak, kHighShelf, kLowPass, kHighPass };
struct Filter {
    FilterKind kind = FilterKind::kPeak;
    double hz = 1000.0;  // centre, corner or cutoff
    double gainDb = 0.0;  // peak and shelf
    double q = 0.707;
};

// What a room, a microphone and a recorder do to a recording, after its
// level is set (Acoustics.h): a room's reverberation and a band limit (sox's
// reverb and filters), noise at a speech-to-noise ratio, and clipping.
struct Room {
    double reverberance = 0.0;  // percent, as sox's reverb takes it; 0: no room
    double hfDamping = 50.0;    // percent
    double roomScale = 100.0;   // percent
    double preDelayMs = 0.0;
};
enum class BandKind {
    kNone,
    kTelephone,        // a steep band-pass, lowHz to highHz
    kSmallMicrophone,  // gentle slopes below lowHz and above highHz, a presence peak
};
struct Band {
    BandKind kind = BandKind::kNone;
    double lowHz = 300.0, highHz = 3400.0;
    double presenceHz = 3000.0, presenceDb = 0.0;
};
struct Acoustics {
    Room room;
    Band band;
    NoiseKind noise = NoiseKind::kNone;  // at snrDb below the speech's power during its syllables
    double snrDb = 30.0;
    bool heldOutTalkers = false;  // babble of the held-out set's talkers
    double clipDb = 0.0;          // gain past the level, clipped at full scale
};

struct Conditions {
    double speed = 1.0;           // played faster (>1) or slower: pitch and formants move with it
    std::vector<int> pausesMs;    // per gap between syllables; a negative value keeps the synthesiser's
    int leadMs = 300;             // silence before the speech
    int trailMs = 300;            // and after it
    // The recording's first milliseconds (within the lead) carry another
    // floor, digital zero with kNone: a recorder that starts late, a gain
    // that settles, a file spliced.
    int preludeMs = 0;
    NoiseKind preludeNoise = NoiseKind::kNone;
    double preludeDbfs = -72.0;
    double peakDbfs = -6.0;       // level of the loudest sample of the speech
    double syllableGainDb = 0.0;  // each syllable's level moves by up to this much either way
    NoiseKind noise = NoiseKind::kWhite;
    double noiseDbfs = -72.0;     // RMS of the noise floor
    int dcOffset = 0;
    std::vector<Filter> filters;  // applied to the speech in order, before its level is set
    // A breath in a pause (the silence before and after the speech too) of
    // at least kShortestBreathPauseMs, drawn for each with this chance; its
    // RMS this far below the speech's peak.
    double breathChance = 0.0;
    double breathDb = -40.0;
    Acoustics acoustics;
    uint32_t seed = 1;
};

inline constexpr int kShortestBreathPauseMs = 200;

// The samples scaled to the RMS level in dB of 16-bit full scale; silence
// stays silence.
void ScaleToRms(std::vector<float>& samples, double rmsDbfs);

// count samples of a breath at sampleRate with the RMS level: noise through
// the band of breath (its corners drawn from seed), swelling and dying away.
std::vector<float> MakeBreath(size_t count, double sampleRate, double rmsDbfs, uint32_t seed);

// The filters applied in order to samples at sampleRate.
void ApplyFilters(const std::vector<Filter>& filters, double sampleRate, std::vector<float>& samples);

// count samples of noise of the kind at the RMS level, from seed (none for
// babble, which Babble.h makes).
std::vector<float> MakeNoise(NoiseKind kind, double rmsDbfs, size_t count, uint32_t seed);

// A small deterministic generator for the corpus's choices.
class Choice {
public:
    explicit Choice(uint32_t seed) : x_(seed * 2654435761u + 0x9e3779b9u) { Next(); }
    uint32_t Next() {
        x_ ^= x_ << 13;
        x_ ^= x_ >> 17;
        x_ ^= x_ << 5;
        return x_;
    }
    int Between(int lo, int hi) { return lo + int(Next() % uint32_t(hi - lo + 1)); }  // both included
    double Uniform(double lo, double hi) { return lo + (hi - lo) * double(Next() % 1000001u) / 1e6; }

private:
    uint32_t x_;
};
