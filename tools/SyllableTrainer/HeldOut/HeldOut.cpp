/*
 * Builds the list of recordings that judge a model set and turns each into a wave and a text of
 * syllable times. Festival speaks its utterances first; then each style adds its espeak-ng and
 * festival recordings, some connected espeak-ng phrases are copied under further conditions, and
 * the benchmark's recording goes last. Worker processes make the recordings and return them as
 * bytes, which are unpacked and written here. A recording's place in the list becomes its file
 * number, and one seeded Choice is drawn from throughout, so reordering the steps changes both
 * numbering and conditions.
 */
#include "HeldOut.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "Babble.h"
#include "Corpus.h"
#include "CorpusPlan.h"
#include "ModelWriters.h"
#include "Recordings.h"
#include "Workers.h"

namespace {

constexpr int kHeldOutEspeakOrders = 1;
constexpr int kRatesPerVariant = 3;  // each rate is said by half the variants
// The connected phrases of every kConditionedEvery-th held-out voice and
// rate are also heard under each of the held-out recording conditions.
constexpr size_t kConditionedEvery = 4;

bool Fail(const std::string& message) {
    fprintf(stderr, "pv_syllable_trainer: %s\n", message.c_str());
    return false;
}

// Syllable times of a held-out wave: "<family> <voice> <rate> <style>
// <condition>", then "<id> <first sample> <end sample>" lines.
std::string TimesText(const Utterance& u) {
    char rate[32];
    snprintf(rate, sizeof rate, "%g", u.spec.rate);
    std::string out = std::string(u.spec.family == Family::kFestival ? "festival " : "espeak-ng ") + u.spec.voice +
                      " " + rate + " " + StyleName(u.spec.style) + " " + u.spec.condition + "\n";
    const std::vector<size_t> onsets = SyllableOnsets(u.phones);
    for (size_t i = 0; i < onsets.size() && i < u.spec.syllables.size(); ++i) {
        // A syllable runs from the start of its onset phone to the end of the phone after it, so
        // each onset needs a following phone in u.phones.
        out += std::to_string(u.spec.syllables[i]) + " " + std::to_string(u.phones[onsets[i]].start) + " " +
               std::to_string(u.phones[onsets[i] + 1].end) + "\n";
    }
    return out;
}

// Variants, rates and voices never trained, every syllable at least once
// per voice, rate and style.
std::vector<Recording> HeldOutEspeak(Choice& choice, Style style, std::vector<bool>& small) {
    std::vector<Recording> out;
    for (size_t v = 0; v < std::size(kHeldOutVariants); ++v) {
        for (int k = 0; k < kRatesPerVariant; ++k) {
            // Steps by two through the rates and wraps at the table's end: variant 0 takes entries
            // 0, 2 and 4, variant 1 entries 1, 3 and 5, each modulo the table's size.
            const int rate = kHeldOutRates[(v + size_t(2 * k)) % std::size(kHeldOutRates)];
            for (int o = 0; o < kHeldOutEspeakOrders; ++o) {
                // k stays below 10, so each variant and rate of a style has its own seed: variant
                // 3 at k = 2 adds 32 to the style's base.
                const uint32_t seed = uint32_t(7000 + 10 * v + size_t(k) + 1000 * size_t(style));
                const std::vector<std::vector<int>> orders =
                    style == Style::kIsolated ? Orders(seed) : PhraseOrders(seed);
                for (size_t i = 0; i < orders.size(); ++i) {
                    Recording r;
                    r.spec.family = Family::kEspeak;
                    r.spec.style = style;
                    // The base voice alternates with v + k: variant 0 uses entries 0, 1, 0 for its
                    // three rates, variant 1 entries 1, 0, 1.
                    r.spec.voice = std::string(kEspeakVoices[(v + size_t(k)) % 2]) + "+" + kHeldOutVariants[v];
                    r.spec.rate = rate;
                    r.spec.syllables = orders[i];
                    r.spec.sentences = style == Style::kIsolated && i % 2 == 1;
                    r.spec.conditions = HeldOutConditions(choice, orders[i].size(), style);
                    out.push_back(r);
                    // Pushed in step with out, so that an index means the same recording in both
                    // vectors. Marks the first three isolated utterances at each variant's first
                    // rate.
                    small.push_back(style == Style::kIsolated && k == 0 && i < 3);
                }
            }
        }
    }
    return out;
}

// A recording's wave and times as one result of a worker.
std::string RecordingBytes(const Utterance& u) {
    const std::string times = TimesText(u);
    // The length goes first because the text varies in size and the reader has to find where the
    // samples begin: 100 bytes of text and 1000 samples make 4 + 100 + 2000 = 2104 bytes.
    const uint32_t n = uint32_t(times.size());
    std::string out(reinterpret_cast<const char*>(&n), sizeof n);
    out += times;
    out.append(reinterpret_cast<const char*>(u.samples.data()), u.samples.size() * sizeof(int16_t));
    return out;
}

bool WriteRecording(const std::string& base, const std::string& bytes) {
    uint32_t n = 0;
    if (bytes.size() < sizeof n) return false;
    memcpy(&n, bytes.data(), sizeof n);
    // The size check above keeps these subtractions from wrapping below zero. An odd remainder
    // cannot be whole 16-bit samples, so it is refused before anything is written.
    if (n > bytes.size() - sizeof n || (bytes.size() - sizeof n - n) % 2 != 0) return false;
    std::vector<int16_t> samples((bytes.size() - sizeof n - n) / 2);
    memcpy(samples.data(), bytes.data() + sizeof n + n, samples.size() * 2);
    return WriteWave(base + ".wav", samples) && WriteScratchFile(base + ".txt", bytes.substr(sizeof n, n));
}

}  // namespace

bool WriteHeldOutSpeech(const std::string& work, int keepEvery) {
    constexpr Style kStyles[] = {Style::kIsolated, Style::kCommas, Style::kConnected};
    std::vector<FestivalBatch> festival;
    for (Style style : kStyles) {
        AddFestivalSpecs(festival, kHeldOutFestival, std::size(kHeldOutFestival), kHeldOutStretches,
                         std::size(kHeldOutStretches), 1, 9000 + 100 * uint32_t(style), style, keepEvery);
    }
    std::vector<NativeSpeech> festivalSpeech;
    std::vector<UtteranceSpec> festivalSpecs;
    // Must finish before the list is built: the festival recordings below point into
    // festivalSpeech, which therefore may not grow or go away until the workers are done.
    if (!SpeakFestival(festival, work, festivalSpeech, festivalSpecs)) return false;

    // The tests' small set: the first utterances of a few of the voices
    // saying syllables one by one.
    std::vector<Recording> held;
    std::vector<bool> small;
    Choice choice(4711);
    for (Style style : kStyles) {
        std::vector<bool> smallOfStyle;
        const std::vector<Recording> espeak = HeldOutEspeak(choice, style, smallOfStyle);
        // Thinning comes after HeldOutEspeak has drawn conditions for its whole list, so skipped
        // recordings still use up their draws. keepEvery has to be at least 1 or the loop does not
        // advance.
        for (size_t i = 0; i < espeak.size(); i += size_t(keepEvery)) {
            held.push_back(espeak[i]);
            small.push_back(smallOfStyle[i]);
        }
        size_t said = 0;
        for (size_t i = 0; i < festivalSpecs.size(); ++i) {
            if (festivalSpecs[i].style != style) continue;
            Recording r{festivalSpecs[i], &festivalSpeech[i]};
            r.spec.conditions = HeldOutConditions(choice, r.spec.syllables.size(), style);
            held.push_back(r);
            // said advances only for isolated utterances, since && stops before it otherwise; the
            // 1st, 3rd, 5th and so on join the small set.
            small.push_back(style == Style::kIsolated && said++ % 2 == 0);
        }
    }

    // Connected phrases under the held-out recording conditions.
    const std::vector<NamedAcoustics> conditions = HeldOutAcoustics();
    std::vector<Recording> connected;
    // A separate vector, because the loop below appends to held and that could invalidate
    // references into it.
    for (const Recording& r : held) {
        if (r.spec.family == Family::kEspeak && r.spec.style == Style::kConnected) connected.push_back(r);
    }
    for (const NamedAcoustics& named : conditions) {
        if (named.acoustics.noise == NoiseKind::kNone && named.acoustics.room.reverberance == 0.0 &&
            named.acoustics.band.kind == BandKind::kNone && named.acoustics.clipDb == 0.0 && named.peakDbfs > 0) {
            continue;  // clean: the recordings above
        }
        std::string last;
        size_t voices = 0;
        for (const Recording& r : connected) {
            const std::string voice = r.spec.voice + " " + std::to_string(r.spec.rate);
            // Counts runs of neighbouring recordings with the same voice and rate; the first
            // recording starts run 1 because last is empty. Runs 1, 5, 9 and so on pass the test
            // below, with all their phrases.
            voices += voice != last ? 1 : 0;
            last = voice;
            if ((voices - 1) % kConditionedEvery != 0) continue;
            Recording copy = r;
            copy.spec.condition = named.name;
            copy.spec.conditions = HeldOutConditions(choice, r.spec.syllables.size(), Style::kConnected);
            // Has to follow the fresh draw above, which would otherwise overwrite the named
            // acoustics. A peak above 0 means the condition sets none, and the drawn one stays.
            copy.spec.conditions.acoustics = named.acoustics;
            if (named.peakDbfs <= 0) copy.spec.conditions.peakDbfs = named.peakDbfs;
            held.push_back(copy);
            small.push_back(false);
        }
    }

    // The benchmark's: about ten seconds of syllables said one by one.
    std::vector<int> longOrder;
    for (const std::vector<int>& order : Orders(4242)) longOrder.insert(longOrder.end(), order.begin(), order.end());
    longOrder.resize(22);
    Recording bench;
    bench.spec.voice = "es+m5";
    bench.spec.rate = 150;
    bench.spec.syllables = longOrder;
    bench.spec.conditions = HeldOutConditions(choice, longOrder.size(), Style::kIsolated);
    // Gets no entry in small, which is now one shorter than held; take relies on this recording
    // being the last.
    held.push_back(bench);

    if (!MakeFolder(work + "/heldout")) return Fail("cannot create the held-out folder");
    const auto makeWork = [&held, &work]() -> ItemWork {
        PrepareBabble();
        return [&held, &work](size_t i, std::string& out, std::string& error) {
            Utterance u;
            if (!Make(held[i], work, u, error)) return false;
            out = RecordingBytes(u);
            return true;
        };
    };
    bool written = true;
    std::string smallList;
    const auto take = [&](size_t i, const std::string& bytes) {
        char number[32];
        snprintf(number, sizeof number, "%03d", int(i));
        const bool last = i + 1 == held.size();
        // The write stands before && written, so one failure does not stop the later recordings
        // from being written, yet is still remembered.
        written = WriteRecording(last ? work + "/Bench" : work + "/heldout/" + number, bytes) && written;
        // last is tested first because small has no element for the benchmark's recording.
        if (!last && small[i]) smallList += std::string(number) + "\n";
    };
    std::string error;
    if (!InWorkerProcesses(held.size(), work, makeWork, take, error)) return Fail(error);
    if (!written || !WriteWholeFile(work + "/heldout/small.txt", smallList)) {
        return Fail("cannot write the held-out speech");
    }
    return true;
}
