/*
 * Plans what festival says, has it spoken in parallel processes, and turns single recordings into
 * finished utterances. AddFestivalSpecs comes first and gathers specs into one batch per voice
 * plan; SpeakFestival then splits them into lines, runs the jobs and reassembles the replies.
 * Nothing but order ties a reply to its spec, so splitting and reassembly must walk the specs
 * alike. Make works on one recording, taking festival's speech ready-made or calling espeak-ng on
 * the spot.
 */
#include "Recordings.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "Inventory.h"
#include "Trainer.h"

namespace {

bool Fail(const std::string& message) {
    fprintf(stderr, "pv_syllable_trainer: %s\n", message.c_str());
    return false;
}

// The lines festival reads for an utterance. A syllable said on its own is
// a sentence of its own (its silence before and after clean), and its
// utterance is put together from them; a phrase is one sentence.
std::vector<std::string> FestivalLines(const FestivalVoice& voice, const UtteranceSpec& spec) {
    // An id indexes this list as consonant times five plus vowel: "mi" is 1 * 5 + 2 = 7.
    const std::vector<Syllable> syllables = Syllables();
    std::vector<std::string> spellings;
    for (int id : spec.syllables) spellings.push_back(syllables[size_t(id)].spelling);
    if (spec.style != Style::kIsolated) return {FestivalText(voice, spellings, spec.style == Style::kCommas)};
    std::vector<std::string> out;
    // Isolated "ba" and "ti" become "ba." and "ty." for a Czech voice; with commas they would be
    // the one line "ba, ty.".
    for (const std::string& s : spellings) out.push_back(FestivalText(voice, {s}, true));
    return out;
}

}  // namespace

// A spec of neither speaking family, such as silence, reaches Render with an empty native.
bool Make(const Recording& r, const std::string& scratch, Utterance& out, std::string& error) {
    NativeSpeech native;
    if (r.spec.family == Family::kEspeak && !SpeakWithEspeak(r.spec, native, error)) return false;
    return Render(r.festival != nullptr ? *r.festival : native, r.spec, scratch, out, error);
}

void AddFestivalSpecs(std::vector<FestivalBatch>& batches, const FestivalPlan* plans, size_t numPlans,
                      const double* stretches, size_t numStretches, int orders, uint32_t seed, Style style,
                      int keepEvery) {
    size_t made = 0;
    for (size_t v = 0; v < numPlans; ++v) {
        // Batches are matched by the plan's address, so repeated calls with the same array add to
        // the same batch, and the array must outlive the batches.
        auto b = std::find_if(batches.begin(), batches.end(), [&](const FestivalBatch& x) { return x.plan == &plans[v]; });
        if (b == batches.end()) b = batches.insert(batches.end(), FestivalBatch{&plans[v], {}, {}});
        for (size_t s = 0; s < numStretches; ++s) {
            if (stretches[s] > plans[v].maxStretch) continue;
            for (int o = 0; o < orders; ++o) {
                // Each pass takes the next seed and so its own shuffle; a stretch skipped above
                // uses none up.
                const std::vector<std::vector<int>> cut =
                    style == Style::kIsolated ? Orders(seed++, plans[v].unsaid) : PhraseOrders(seed++, plans[v].unsaid);
                for (const std::vector<int>& order : cut) {
                    // The count runs on across voices, stretches and passes: with keepEvery 3,
                    // utterances 0, 3, 6 and so on are kept. keepEvery must not be 0.
                    if (made++ % size_t(keepEvery) != 0) continue;
                    UtteranceSpec spec;
                    spec.family = Family::kFestival;
                    spec.voice = plans[v].voice.name;
                    spec.rate = stretches[s];
                    spec.syllables = order;
                    spec.style = style;
                    b->specs.push_back(spec);
                }
            }
        }
    }
}

namespace {

bool SpeakBatches(std::vector<FestivalBatch>& batches, const std::string& work) {
    // festival corrupts its heap after a few hundred sentences: at most
    // kLinesPerProcess each.
    constexpr size_t kLinesPerProcess = 100;
    struct Job {
        FestivalBatch* batch;
        std::string name;
        std::vector<FestivalLine> lines;
        std::vector<FestivalSpeech> speech;
        std::string error;
    };
    std::vector<Job> jobs;
    for (FestivalBatch& b : batches) {
        unsigned seed = 1;  // a line's seed is its number in the batch
        for (const UtteranceSpec& s : b.specs) {
            for (const std::string& line : FestivalLines(b.plan->voice, s)) {
                // A batch of 250 lines makes jobs of 100, 100 and 50. The job's number in its name
                // keeps the scratch files of one voice's parallel jobs apart.
                if (jobs.empty() || jobs.back().batch != &b || jobs.back().lines.size() == kLinesPerProcess) {
                    jobs.push_back({&b, std::string(b.plan->voice.name) + "_" + std::to_string(jobs.size()), {}, {}, {}});
                }
                jobs.back().lines.push_back({line, s.rate, seed++});
            }
        }
    }
    // Workers draw job numbers from this counter, so no two touch the same job; jobs no longer
    // grows, which keeps their references valid.
    std::atomic<size_t> next{0};
    const auto worker = [&] {
        for (size_t i; (i = next++) < jobs.size();) {
            Job& j = jobs[i];
            SpeakWithFestival(j.batch->plan->voice, j.name, j.lines, work, j.speech, j.error);
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < WorkerCount(); ++t) threads.emplace_back(worker);
    for (std::thread& t : threads) t.join();
    // Collected in job order, not in the order of finishing, so a batch's speech lines up with its
    // lines.
    for (Job& j : jobs) {
        if (!j.error.empty()) return Fail(j.error);
        j.batch->speech.insert(j.batch->speech.end(), j.speech.begin(), j.speech.end());
    }
    return true;
}

bool FestivalSpeechOf(const FestivalBatch& b, std::vector<NativeSpeech>& out) {
    // Advances as FestivalLines split the specs: an isolated utterance of five syllables takes
    // replies 0 to 4, a phrase after it reply 5.
    size_t line = 0;
    for (const UtteranceSpec& spec : b.specs) {
        std::string error;
        NativeSpeech n;
        if (spec.style != Style::kIsolated) {
            if (!FromFestival(b.speech[line++], spec, n, error)) return Fail(error);
            out.push_back(std::move(n));
            continue;
        }
        std::vector<NativeSpeech> parts;
        for (int id : spec.syllables) {
            UtteranceSpec one = spec;
            one.syllables = {id};
            if (!FromFestival(b.speech[line++], one, n, error)) return Fail(error);
            parts.push_back(std::move(n));
        }
        out.push_back(Join(parts));
    }
    return true;
}

}  // namespace

bool SpeakFestival(std::vector<FestivalBatch>& batches, const std::string& work, std::vector<NativeSpeech>& speech,
                   std::vector<UtteranceSpec>& specs) {
    if (!SpeakBatches(batches, work)) return false;
    for (const FestivalBatch& b : batches) {
        // Both lists grow in step, one entry a spec; after a failure speech may be the longer.
        if (!FestivalSpeechOf(b, speech)) return false;
        specs.insert(specs.end(), b.specs.begin(), b.specs.end());
    }
    return true;
}
