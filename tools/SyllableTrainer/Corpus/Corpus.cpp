#include "Corpus.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Acoustics.h"
#include "Feature.h"
#include "FileIo.h"
#include "Inventory.h"
#include "ModelWriters.h"
#include "SpeechSynth.h"

std::vector<int16_t> Resample(const std::vector<int16_t>& in, double ratio) {
    constexpr int kZeroCrossings = 16;  // of the sinc, each side
    constexpr int kSteps = 256;          // table entries an input sample
    const double pi = 3.14159265358979323846;
    const double cutoff = std::min(1.0, ratio) * 0.92;  // of the input's Nyquist frequency
    const double halfWidth = kZeroCrossings / cutoff;    // input samples
    std::vector<float> kernel(size_t(halfWidth * kSteps) + 2);
    for (size_t i = 0; i < kernel.size(); ++i) {
        const double d = double(i) / kSteps;
        const double sinc = d == 0.0 ? cutoff : std::sin(pi * cutoff * d) / (pi * d);
        const double window = d < halfWidth ? 0.5 + 0.5 * std::cos(pi * d / halfWidth) : 0.0;
        kernel[i] = float(sinc * window);
    }
    std::vector<int16_t> out(size_t(double(in.size()) * ratio));
    const long count = long(in.size());
    for (size_t n = 0; n < out.size(); ++n) {
        const double centre = double(n) / ratio;
        const long first = std::max(0L, long(std::ceil(centre - halfWidth)));
        const long last = std::min(count - 1, long(std::floor(centre + halfWidth)));
        double sum = 0.0;
        for (long k = first; k <= last; ++k) {
            const double at = std::abs(centre - double(k)) * kSteps;
            const size_t i = size_t(at);
            const double f = at - double(i);
            sum += in[size_t(k)] * (kernel[i] + f * (kernel[i + 1] - kernel[i]));
        }
        out[n] = int16_t(std::clamp(std::lround(sum), -32768L, 32767L));
    }
    return out;
}

namespace {

// Syllables said one by one in one sentence are given as phonemes.
bool PhonemeInput(const UtteranceSpec& spec) { return spec.style == Style::kIsolated && !spec.sentences; }

// What espeak-ng is given: phoneme input, each syllable stressed and
// followed by a comma, or text for its reader.
std::string EspeakText(const UtteranceSpec& spec, const std::vector<Syllable>& syllables) {
    std::string text;
    for (size_t i = 0; i < spec.syllables.size(); ++i) {
        const Syllable& s = syllables[size_t(spec.syllables[i])];
        text += PhonemeInput(spec) ? std::string("[[") + s.consonant + "'" + s.vowel + "]]" : s.spelling;
        text += i + 1 == spec.syllables.size() ? "." : spec.style == Style::kConnected ? " " : ", ";
    }
    return text;
}

// The synthesiser's allophones of our phones: espeak-ng's Spanish says "b"
// between vowels as the fricative "B".
std::string OurPhone(const std::string& name) { return name == "B" ? "b" : name; }

// A pause shorter than this between two syllables is no pause: its samples
// go to the consonant after it (a stop's closure is silent too).
constexpr int kMinPauseMs = 15;

// Marks (phone name, start sample) as spans up to total: anything but the
// inventory's letters is silence, and consecutive silences merge; then the
// spans must be silence, consonant and vowel per syllable with a silence
// after each (isolated speech) or only where the synthesiser paused (a
// phrase), and silence at the end. The spans carry recognizer phone ids.
bool SpansFromMarks(const std::vector<std::pair<std::string, int32_t>>& marks, int32_t total, int32_t sampleRate,
                    const UtteranceSpec& spec, std::vector<PhoneSpan>& out) {
    const std::string letters = std::string(kConsonants) + kVowels;
    std::vector<std::string> names{kSilence};
    std::vector<PhoneSpan> spans{{0, 0, 0}};
    for (const auto& [mark, at] : marks) {
        const std::string name = mark.size() == 1 && letters.find(mark[0]) != std::string::npos ? mark : kSilence;
        if (name == names.back() && name == kSilence) continue;
        spans.back().end = std::clamp(at, spans.back().start, total);
        names.push_back(name);
        spans.push_back({0, spans.back().end, spans.back().end});
    }
    if (names.back() != kSilence) {
        spans.back().end = total;
        names.push_back(kSilence);
        spans.push_back({0, total, total});
    }
    spans.back().end = total;
    // Pauses too short to be one go to the consonant after them.
    const int32_t shortest = kMinPauseMs * sampleRate / 1000;
    for (size_t k = 1; k + 1 < names.size(); ++k) {
        if (names[k] == kSilence && spans[k].end - spans[k].start < shortest) {
            spans[k + 1].start = spans[k].start;
            names.erase(names.begin() + long(k));
            spans.erase(spans.begin() + long(k));
        }
    }
    const std::vector<Syllable> syllables = Syllables();
    size_t k = 1;
    for (size_t i = 0; i < spec.syllables.size(); ++i) {
        const Syllable& s = syllables[size_t(spec.syllables[i])];
        if (k + 2 > names.size() || names[k] != std::string(1, s.consonant) || names[k + 1] != std::string(1, s.vowel)) {
            return false;
        }
        spans[k].phone = PhoneIndex(names[k]);
        spans[k + 1].phone = PhoneIndex(VowelPhone(s.consonant, s.vowel));
        k += 2;
        const bool last = i + 1 == spec.syllables.size();
        const bool pause = k < names.size() && names[k] == kSilence;
        if ((last || spec.style == Style::kIsolated) && !pause) return false;
        if (pause) spans[k++].phone = PhoneIndex(kSilence);
    }
    if (k != names.size()) return false;
    spans[0].phone = PhoneIndex(kSilence);
    out = spans;
    return true;
}

// A stretch of length samples from start faded out to zero or in from it.
void Fade(std::vector<int16_t>& samples, size_t start, size_t length, bool in) {
    for (size_t i = 0; i < length; ++i) {
        const size_t at = in ? start + i : start + length - 1 - i;
        samples[at] = int16_t(std::lround(samples[at] * (double(i) / double(length))));
    }
}

// The pauses of the conditions set in the synthesiser's samples. Its own
// silence is kept as it made it: what a voice leaves there (the murmur of a
// vowel dying away, breath, its studio's noise) is in a user's recording
// too, and must be heard as silence. A pause longer than the synthesiser's
// has digital silence spliced into it kOnsetMs before the next syllable; a
// shorter one keeps the start of the synthesiser's and its last kOnsetMs.
NativeSpeech SetPauses(const NativeSpeech& in, const Conditions& c) {
    constexpr int kOnsetMs = 30;  // of a pause before the next syllable, always kept
    constexpr int kSpliceMs = 5;  // faded either side of a splice
    NativeSpeech out;
    out.sampleRate = in.sampleRate;
    const int32_t splice = kSpliceMs * in.sampleRate / 1000;
    const int silence = PhoneIndex(kSilence);
    size_t gap = 0;  // pauses between syllables so far
    const auto copy = [&](int32_t from, int32_t count) {
        out.samples.insert(out.samples.end(), in.samples.begin() + from, in.samples.begin() + from + count);
    };
    for (size_t k = 0; k < in.phones.size(); ++k) {
        const PhoneSpan& span = in.phones[k];
        const int32_t length = span.end - span.start;
        const int32_t start = int32_t(out.samples.size());
        const bool pause = span.phone == silence && k > 0 && k + 1 < in.phones.size();
        const int32_t want = pause && gap < c.pausesMs.size() && c.pausesMs[gap] >= 0
                                 ? int32_t(int64_t(c.pausesMs[gap]) * in.sampleRate / 1000)
                                 : length;
        gap += pause ? 1 : 0;
        if (want == length) {
            copy(span.start, length);
        } else {
            const int32_t onset = std::min({int32_t(kOnsetMs * in.sampleRate / 1000), length / 2, want / 2});
            const int32_t head = std::min(length, want) - onset;
            copy(span.start, head);
            const int32_t fade = std::min(splice, head);
            Fade(out.samples, out.samples.size() - size_t(fade), size_t(fade), false);
            out.samples.insert(out.samples.end(), size_t(want - head - onset), 0);
            copy(span.end - onset, onset);
            Fade(out.samples, out.samples.size() - size_t(onset), size_t(std::min(splice, onset)), true);
        }
        out.phones.push_back({span.phone, start, int32_t(out.samples.size())});
    }
    // The recording around the speech is silence of the conditions' own.
    Fade(out.samples, 0, std::min(out.samples.size(), size_t(splice)), true);
    const size_t fade = std::min(out.samples.size(), size_t(splice));
    Fade(out.samples, out.samples.size() - fade, fade, false);
    return out;
}

}  // namespace

const char* StyleName(Style style) {
    switch (style) {
        case Style::kCommas: return "commas";
        case Style::kConnected: return "connected";
        default: return "isolated";
    }
}

std::vector<size_t> SyllableOnsets(const std::vector<PhoneSpan>& phones) {
    static const std::vector<std::string> names = PhoneNames();
    std::vector<size_t> out;
    for (size_t k = 0; k + 1 < phones.size(); ++k) {
        const std::string& name = names[size_t(phones[k].phone)];
        if (name.size() == 1 && strchr(kConsonants, name[0]) != nullptr) out.push_back(k);
    }
    return out;
}

bool SpeakWithEspeak(const UtteranceSpec& spec, NativeSpeech& out, std::string& error) {
    if (spec.style == Style::kIsolated && spec.sentences && spec.syllables.size() > 1) {
        std::vector<NativeSpeech> parts(spec.syllables.size());
        for (size_t i = 0; i < parts.size(); ++i) {
            UtteranceSpec one = spec;
            one.syllables = {spec.syllables[i]};
            if (!SpeakWithEspeak(one, parts[i], error)) return false;
        }
        out = Join(parts);
        return true;
    }
    RawSpeech raw;
    if (!SynthesizeRaw(EspeakText(spec, Syllables()), spec.voice.c_str(), int(spec.rate), PhonemeInput(spec), raw)) {
        error = "espeak-ng gave no speech for voice " + spec.voice;
        return false;
    }
    std::vector<std::pair<std::string, int32_t>> marks;
    for (const PhonemeMark& mark : raw.phonemes) {
        marks.push_back({OurPhone(mark.name), int32_t(int64_t(mark.startMs) * raw.sampleRate / 1000)});
    }
    out.sampleRate = raw.sampleRate;
    out.samples = std::move(raw.samples);
    if (!SpansFromMarks(marks, int32_t(out.samples.size()), out.sampleRate, spec, out.phones)) {
        error = "espeak-ng's phonemes do not match the syllables (voice " + spec.voice + ")";
        return false;
    }
    return true;
}

bool FromFestival(const FestivalSpeech& speech, const UtteranceSpec& spec, NativeSpeech& out, std::string& error) {
    std::vector<std::pair<std::string, int32_t>> marks;
    double start = 0.0;
    for (const FestivalSegment& s : speech.segments) {
        marks.push_back({s.name, int32_t(std::lround(start * speech.sampleRate))});
        start = s.end;
    }
    out.sampleRate = speech.sampleRate;
    out.samples = speech.samples;
    if (!SpansFromMarks(marks, int32_t(out.samples.size()), out.sampleRate, spec, out.phones)) {
        error = "festival's segments do not match the syllables (voice " + spec.voice + ")";
        return false;
    }
    return true;
}

NativeSpeech Join(const std::vector<NativeSpeech>& parts) {
    NativeSpeech out;
    for (const NativeSpeech& part : parts) {
        const int32_t offset = int32_t(out.samples.size());
        out.sampleRate = part.sampleRate;
        out.samples.insert(out.samples.end(), part.samples.begin(), part.samples.end());
        for (size_t k = 0; k < part.phones.size(); ++k) {
            const PhoneSpan span{part.phones[k].phone, part.phones[k].start + offset, part.phones[k].end + offset};
            if (k == 0 && !out.phones.empty()) {
                out.phones.back().end = span.end;
            } else {
                out.phones.push_back(span);
            }
        }
    }
    return out;
}

bool Render(const NativeSpeech& speech, const UtteranceSpec& spec, const std::string& scratch, Utterance& out,
            std::string& error) {
    out = Utterance();
    const Conditions& c = spec.conditions;
    const int silence = PhoneIndex(kSilence);
    std::vector<int16_t> resampled;
    std::vector<PhoneSpan> phones;
    if (!speech.phones.empty()) {
        const NativeSpeech paused = SetPauses(speech, c);
        resampled = Resample(paused.samples, double(kSampleRate) / (paused.sampleRate * c.speed));
        const double scale = double(kSampleRate) / (paused.sampleRate * c.speed);
        for (const PhoneSpan& p : paused.phones) {
            phones.push_back({p.phone, int32_t(std::lround(p.start * scale)), int32_t(std::lround(p.end * scale))});
        }
        phones.back().end = int32_t(resampled.size());
        for (PhoneSpan& p : phones) p.end = std::min(std::max(p.end, p.start), int32_t(resampled.size()));
    }

    // Level: the peak where the conditions put it, each syllable's gain
    // moved from the midpoints of the pauses around it.
    std::vector<float> speechLevel(resampled.begin(), resampled.end());
    ApplyFilters(c.filters, kSampleRate, speechLevel);
    double peak = 1.0;
    for (float v : speechLevel) peak = std::max(peak, double(std::abs(v)));
    const double toPeak = 32767.0 * std::pow(10.0, c.peakDbfs / 20.0) / peak;
    // A syllable in a phrase reaches from the end of the one before it.
    Choice choice(c.seed);
    const auto middle = [](const PhoneSpan& p) { return (p.start + p.end) / 2; };
    for (size_t k : SyllableOnsets(phones)) {
        const double gain = toPeak * std::pow(10.0, choice.Uniform(-c.syllableGainDb, c.syllableGainDb) / 20.0);
        const int32_t from = phones[k - 1].phone == silence ? middle(phones[k - 1]) : phones[k].start;
        const int32_t to = phones[k + 2].phone == silence ? middle(phones[k + 2]) : phones[k + 1].end;
        for (int32_t i = from; i < to; ++i) speechLevel[size_t(i)] *= float(gain);
    }

    const int32_t lead = c.leadMs * (kSampleRate / 1000), trail = c.trailMs * (kSampleRate / 1000);
    const size_t total = size_t(lead) + speechLevel.size() + size_t(trail);
    std::vector<float> mix(total, 0.0f);
    std::copy(speechLevel.begin(), speechLevel.end(), mix.begin() + lead);
    out.spec = spec;
    for (PhoneSpan p : phones) out.phones.push_back({p.phone, p.start + lead, p.end + lead});
    if (out.phones.empty()) out.phones.push_back({silence, 0, int32_t(total)});
    out.phones.front().start = 0;
    out.phones.back().end = int32_t(total);

    // Breaths, each inside its pause with a margin either side.
    Choice breaths(c.seed + 2);
    constexpr int32_t kMargin = 30 * (kSampleRate / 1000), kShortest = 120 * (kSampleRate / 1000);
    constexpr int32_t kLongest = 450 * (kSampleRate / 1000);
    for (const PhoneSpan& p : out.phones) {
        const int32_t room = p.end - p.start - 2 * kMargin;
        if (p.phone != silence || p.end - p.start < kShortestBreathPauseMs * (kSampleRate / 1000) ||
            breaths.Uniform(0.0, 1.0) >= c.breathChance) {
            continue;
        }
        const int32_t length = breaths.Between(kShortest, std::min(kLongest, room));
        const int32_t at = p.start + kMargin + breaths.Between(0, room - length);
        const double level = c.peakDbfs + c.breathDb + breaths.Uniform(-3.0, 3.0);
        const std::vector<float> breath = MakeBreath(size_t(length), kSampleRate, level, breaths.Next());
        for (int32_t i = 0; i < length; ++i) mix[size_t(at + i)] += breath[size_t(i)];
    }
    if (!ApplyAcoustics(c.acoustics, c.peakDbfs, out.phones, c.seed + 3, scratch, mix, error)) return false;

    const std::vector<float> noise = MakeNoise(c.noise, c.noiseDbfs, total, c.seed);
    const size_t prelude = std::min(size_t(c.preludeMs) * (kSampleRate / 1000), total);
    const std::vector<float> before = MakeNoise(c.preludeNoise, c.preludeDbfs, prelude, c.seed + 1);
    out.samples.assign(total, 0);
    for (size_t i = 0; i < total; ++i) {
        const double v = i < prelude ? before[i] : mix[i] + noise[i] + c.dcOffset;
        out.samples[i] = int16_t(std::clamp(std::lround(v), -32768L, 32767L));
    }
    return true;
}

std::vector<int16_t> NoiseFloor(size_t count, uint32_t seed) {
    const std::vector<float> noise = MakeNoise(NoiseKind::kWhite, -72.0, count, seed);
    return std::vector<int16_t>(noise.begin(), noise.end());
}

std::string WaveHeader(uint16_t tag, uint16_t bitsPerSample, uint32_t dataBytes) {
    const uint16_t channels = 1, align = uint16_t(bitsPerSample / 8);
    const uint32_t riff = dataBytes + 36, fmt = 16, rate = kSampleRate, bytesPerSec = kSampleRate * align;
    std::string out = "RIFF";
    const auto put = [&out](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
    put(&riff, 4);
    out += "WAVEfmt ";
    put(&fmt, 4);
    put(&tag, 2);
    put(&channels, 2);
    put(&rate, 4);
    put(&bytesPerSec, 4);
    put(&align, 2);
    put(&bitsPerSample, 2);
    out += "data";
    put(&dataBytes, 4);
    return out;
}

bool WriteWave(const std::string& path, const std::vector<int16_t>& samples) {
    const uint32_t data = uint32_t(samples.size() * 2);
    std::string bytes = WaveHeader(1, 16, data);
    bytes.append(reinterpret_cast<const char*>(samples.data()), data);
    return WriteScratchFile(path, bytes);
}

bool ExtractFeatures(Feature& feature, const std::string& wavePath, FeatureFrames& out) {
    if (feature.ComputeCepMean(wavePath.c_str()) != 0 || feature.LoadWaveFile(wavePath.c_str()) != 0) {
        return false;
    }
    std::vector<float> v(size_t(feature.TotalDimension()));
    int position = 0;
    int last = -1;
    // The run's wait for the speech start: -1 until the vector that ends it.
    int r;
    while ((r = feature.GetFeatureVector(0, v.data(), &position)) == -1) {
        if (position == last) {
            feature.DeleteTempWave();
            return false;
        }
        last = position;
    }
    out.firstFrame = position / feature.FrameShift();
    out.vectors.clear();
    while (r == 0) {
        out.vectors.push_back(v);
        r = feature.GetFeatureVector(0, v.data(), &position);
    }
    feature.DeleteTempWave();
    return true;
}
