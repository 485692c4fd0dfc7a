#include "CorpusPlan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <utility>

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
    // Half the recordings start with 0.2 to 3 s of something else, most
    // often the digital silence a sound editor puts before a recording, and
    // then their own floor sets in. The front end's mean counts those frames
    // too, so the floor after them reaches the level of soft speech.
    if (choice.Between(0, 1) == 0) {
        c.preludeMs = int(200.0 * std::pow(15.0, choice.Uniform(0.0, 1.0)));
        c.leadMs += c.preludeMs;
        const int kind = choice.Between(0, 8);
        c.preludeNoise = kind < 6 ? NoiseKind::kNone : kind == 6 ? NoiseKind::kWhite : kind == 7 ? NoiseKind::kPink : NoiseKind::kBrown;
        c.preludeDbfs = choice.Uniform(-95.0, -40.0);
    }
    c.peakDbfs = choice.Uniform(-32.0, -0.5);
    c.syllableGainDb = choice.Uniform(0.0, 8.0);
    // Digital silence between the syllables, as a synthesiser's speech
    // joined by a sound editor has: most often when they are said one by one.
    const int kind = choice.Between(0, 19);
    const int silent = style == Style::kIsolated ? 9 : 6;  // of 20
    c.noise = kind < silent ? NoiseKind::kNone : kind < 12 ? NoiseKind::kWhite : kind < 16 ? NoiseKind::kPink : NoiseKind::kBrown;
    // Down to the level of a sound editor's dither.
    c.noiseDbfs = std::min(choice.Uniform(-100.0, -40.0), c.peakDbfs - 28.0);
    c.dcOffset = choice.Between(0, 2) == 0 ? choice.Between(-1200, 1200) : 0;
    c.filters = Colouring(choice);
    if (choice.Between(0, 4) < 2) {
        c.breathChance = choice.Uniform(0.2, 0.8);
        c.breathDb = choice.Uniform(-52.0, -22.0);
    }
    c.seed = choice.Next();
    return c;
}

namespace {

// A value uniform over the spans: a training parameter's range with gaps
// around the held-out set's values.
double Within(Choice& choice, std::initializer_list<std::pair<double, double>> spans) {
    double width = 0.0;
    for (const auto& [lo, hi] : spans) width += hi - lo;
    double v = choice.Uniform(0.0, width);
    for (const auto& [lo, hi] : spans) {
        if (v <= hi - lo) return lo + v;
        v -= hi - lo;
    }
    return std::data(spans)[spans.size() - 1].second;
}

}  // namespace

Acoustics TrainingAcoustics(Choice& choice) {
    Acoustics a;
    if (choice.Between(0, 99) < 45) {
        a.room.reverberance = Within(choice, {{10.0, 45.0}, {55.0, 90.0}});  // 50 held out
        a.room.hfDamping = choice.Uniform(20.0, 80.0);
        a.room.roomScale = choice.Uniform(15.0, 100.0);
        a.room.preDelayMs = choice.Uniform(0.0, 40.0);
    }
    if (choice.Between(0, 99) < 35) {
        if (choice.Between(0, 1) == 0) {
            // 300 to 3400 Hz held out.
            a.band = {BandKind::kTelephone, Within(choice, {{200.0, 280.0}, {320.0, 450.0}}),
                      Within(choice, {{2800.0, 3300.0}, {3500.0, 4000.0}}), 0.0, 0.0};
        } else {
            a.band = {BandKind::kSmallMicrophone, choice.Uniform(100.0, 600.0), choice.Uniform(3500.0, 7500.0),
                      choice.Uniform(2000.0, 5000.0), choice.Uniform(0.0, 10.0)};
        }
    }
    const bool quiet = a.room.reverberance == 0.0 && a.band.kind == BandKind::kNone;
    if (quiet || choice.Between(0, 99) < 60) {
        const NoiseKind kinds[] = {NoiseKind::kWhite, NoiseKind::kPink, NoiseKind::kBrown, NoiseKind::kBabble};
        a.noise = kinds[choice.Next() % 4];
        a.snrDb = Within(choice, {{5.0, 8.5}, {11.5, 18.5}, {21.5, 30.0}});  // 10 and 20 dB held out
    }
    if (choice.Between(0, 99) < 20) a.clipDb = Within(choice, {{3.0, 10.5}, {13.5, 20.0}});  // 12 dB held out
    return a;
}

std::vector<NamedAcoustics> HeldOutAcoustics() {
    const auto noise = [](NoiseKind kind, double snr) {
        Acoustics a;
        a.noise = kind;
        a.snrDb = snr;
        a.heldOutTalkers = true;
        return a;
    };
    Acoustics room, telephone, microphone, clipped;
    room.room = {50.0, 50.0, 100.0, 0.0};  // sox's reverb 50
    telephone.band = {BandKind::kTelephone, 300.0, 3400.0, 0.0, 0.0};
    microphone.band = {BandKind::kSmallMicrophone, 250.0, 5000.0, 3500.0, 6.0};
    clipped.clipDb = 12.0;
    return {
        {"clean", Acoustics(), 1.0},
        {"white20", noise(NoiseKind::kWhite, 20.0), 1.0},
        {"pink20", noise(NoiseKind::kPink, 20.0), 1.0},
        {"babble20", noise(NoiseKind::kBabble, 20.0), 1.0},
        {"white10", noise(NoiseKind::kWhite, 10.0), 1.0},
        {"pink10", noise(NoiseKind::kPink, 10.0), 1.0},
        {"room50", room, 1.0},
        {"telephone", telephone, 1.0},
        {"smallmic", microphone, 1.0},
        {"clip12", clipped, 1.0},
        {"level-30", Acoustics(), -30.0},
        {"level-1", Acoustics(), -1.0},
    };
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
    c.breathChance = 0.3;
    c.breathDb = -30.0;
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
    if (choice.Between(0, 1) == 0) {
        c.breathChance = 1.0;
        c.breathDb = choice.Uniform(-60.0, -25.0);
    }
    c.seed = choice.Next();
    return spec;
}

