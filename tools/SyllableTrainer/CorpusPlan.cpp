#include "CorpusPlan.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Inventory.h"

namespace {

// The syllable ids a voice says, shuffled by seed.
std::vector<int> Shuffled(Choice& choice, const char* unsaid) {
    const std::vector<Syllable> syllables = Syllables();
    std::vector<int> ids;
    for (int i = 0; i < kNumSyllables; ++i) {
        const Syllable& s = syllables[size_t(i)];
        if (strchr(unsaid, s.consonant) == nullptr && strchr(unsaid, s.vowel) == nullptr) ids.push_back(i);
    }
    for (size_t i = ids.size() - 1; i > 0; --i) std::swap(ids[i], ids[choice.Next() % uint32_t(i + 1)]);
    return ids;
}

}  // namespace

std::vector<std::vector<int>> Orders(uint32_t seed, const char* unsaid) {
    Choice choice(seed);
    const std::vector<int> ids = Shuffled(choice, unsaid);
    std::vector<std::vector<int>> out;
    for (size_t i = 0; i < ids.size();) {
        const size_t n = std::min(size_t(choice.Between(3, 8)), ids.size() - i);
        out.emplace_back(ids.begin() + long(i), ids.begin() + long(i + n));
        i += n;
    }
    return out;
}

std::vector<std::vector<int>> PhraseOrders(uint32_t seed, const char* unsaid) {
    constexpr size_t kShortest = 4, kLongest = 8;
    Choice choice(seed);
    const std::vector<int> ids = Shuffled(choice, unsaid);
    std::vector<std::vector<int>> out;
    for (size_t i = 0; i < ids.size();) {
        const size_t left = ids.size() - i;
        size_t n = std::min(size_t(choice.Between(int(kShortest), int(kLongest))), left);
        // None shorter than kShortest at the end either.
        if (left > n && left - n < kShortest) n = left <= kLongest ? left : left - kShortest;
        out.emplace_back(ids.begin() + long(i), ids.begin() + long(i + n));
        i += n;
    }
    return out;
}

namespace {

// A prelude of ms: digital zero half the time, else a floor of any kind and level.
void Prelude(Choice& choice, Conditions& c, int ms) {
    c.preludeMs = ms;
    const int kind = choice.Between(0, 5);
    c.preludeNoise = kind < 3 ? NoiseKind::kNone : kind == 3 ? NoiseKind::kWhite : kind == 4 ? NoiseKind::kPink : NoiseKind::kBrown;
    c.preludeDbfs = choice.Uniform(-95.0, -40.0);
}

// What a microphone and a room do to a voice, and what sets one voice's
// timbre apart from another's: a tilt above a corner, a peak or dip or two,
// now and then less bandwidth. The front end's mean compensation does not
// take these out: its mean is mostly the pauses'.
std::vector<Filter> Colouring(Choice& choice) {
    std::vector<Filter> out;
    if (choice.Between(0, 3) == 0) return out;
    const auto logUniform = [&choice](double lo, double hi) { return lo * std::pow(hi / lo, choice.Uniform(0.0, 1.0)); };
    out.push_back({FilterKind::kHighShelf, logUniform(800.0, 3000.0), choice.Uniform(-14.0, 6.0), 0.707});
    for (int i = choice.Between(0, 2); i > 0; --i) {
        out.push_back({FilterKind::kPeak, logUniform(200.0, 6000.0), choice.Uniform(-8.0, 8.0), choice.Uniform(0.7, 2.0)});
    }
    if (choice.Between(0, 3) == 0) out.push_back({FilterKind::kLowPass, logUniform(3500.0, 7500.0), 0.0, 0.707});
    return out;
}

}  // namespace

Conditions TrainingConditions(Choice& choice, size_t syllables, double speedRange, Style style) {
    Conditions c;
    c.speed = choice.Uniform(1.0 - speedRange, 1.0 + speedRange);
    for (size_t i = 1; style == Style::kIsolated && i < syllables; ++i) {
        c.pausesMs.push_back(choice.Between(0, 9) == 0 ? -1 : choice.Between(70, 700));
    }
    c.leadMs = choice.Between(40, 900);
    c.trailMs = choice.Between(40, 900);
    // Some recordings start in digital silence, or on another floor, and
    // their own floor (or the speech) sets in later.
    if (choice.Between(0, 2) == 0) {
        c.leadMs = choice.Between(300, 1500);
        Prelude(choice, c, choice.Between(0, 2) == 0 ? c.leadMs : choice.Between(100, c.leadMs - 100));
    }
    c.peakDbfs = choice.Uniform(-32.0, -0.5);
    c.syllableGainDb = choice.Uniform(0.0, 8.0);
    const int kind = choice.Between(0, 19);
    c.noise = kind < 5 ? NoiseKind::kNone : kind < 11 ? NoiseKind::kWhite : kind < 16 ? NoiseKind::kPink : NoiseKind::kBrown;
    c.noiseDbfs = std::min(choice.Uniform(-92.0, -40.0), c.peakDbfs - 28.0);
    c.dcOffset = choice.Between(0, 2) == 0 ? choice.Between(-1200, 1200) : 0;
    c.filters = Colouring(choice);
    c.seed = choice.Next();
    return c;
}

Conditions HeldOutConditions(Choice& choice, size_t syllables, Style style) {
    Conditions c;
    c.speed = 1.0;
    for (size_t i = 1; style == Style::kIsolated && i < syllables; ++i) c.pausesMs.push_back(choice.Between(250, 400));
    c.leadMs = choice.Between(200, 500);
    c.trailMs = choice.Between(200, 500);
    c.peakDbfs = choice.Uniform(-20.0, -2.0);
    c.syllableGainDb = 2.0;
    const int kind = choice.Between(0, 3);
    c.noise = kind == 0 ? NoiseKind::kNone : kind == 3 ? NoiseKind::kPink : NoiseKind::kWhite;
    c.noiseDbfs = choice.Uniform(-80.0, -55.0);
    c.dcOffset = choice.Between(0, 3) == 0 ? choice.Between(-400, 400) : 0;
    c.seed = choice.Next();
    return c;
}

UtteranceSpec SilenceSpec(Choice& choice) {
    UtteranceSpec spec;
    spec.family = Family::kSilence;
    spec.voice = "silence";
    Conditions& c = spec.conditions;
    c.leadMs = choice.Between(500, 3000);
    c.trailMs = 0;
    const int kind = choice.Between(0, 4);
    c.noise = kind == 0 ? NoiseKind::kNone : kind < 3 ? NoiseKind::kWhite : kind == 3 ? NoiseKind::kPink : NoiseKind::kBrown;
    c.noiseDbfs = choice.Uniform(-95.0, -38.0);
    c.dcOffset = choice.Between(0, 2) == 0 ? choice.Between(-1200, 1200) : 0;
    if (choice.Between(0, 1) == 0) Prelude(choice, c, choice.Between(100, c.leadMs - 100));
    c.seed = choice.Next();
    return spec;
}

