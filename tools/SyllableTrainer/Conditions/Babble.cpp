/*
 * Makes background chatter by adding up several readings of one looped pool of synthesised
 * sentences, each begun at a different random draw. The two pools are built together on first use
 * and then kept for the life of the process, so later calls do no synthesis. PrepareBabble moves
 * that cost to a chosen moment.
 */
#include "Babble.h"

#include <string>

#include "Conditions.h"
#include "Corpus.h"
#include "ModelWriters.h"
#include "SpeechSynth.h"

namespace {

// Offsets read at once; each is drawn from the whole pool, so two may fall within the same
// sentence.
constexpr int kTalkers = 4;

struct Talker {
    const char* voice;
    int rate;
};

// Sentences of no syllable lexicon: talk, not syllables to hear.
constexpr const char* kTrainingTexts[] = {
    "The weather was fine all week, and the market square was full of people.",
    "Wir haben den ganzen Nachmittag im Garten gearbeitet und dann gegessen.",
    "Nous avons pris le train de six heures pour arriver avant la nuit.",
    "Please put the boxes by the door, we will carry them out tomorrow.",
    "Na dworcu czekało wielu ludzi, bo pociąg miał duże opóźnienie.",
    "She told me the story twice, and both times it ended differently.",
};
// Matched by index with kTrainingTexts. Pool takes its count from the texts, so a new text needs a
// talker here too.
constexpr Talker kTrainingTalkers[] = {{"en+m3", 165}, {"de+f4", 175}, {"fr+m7", 160}, {"en-us+f5", 180},
                                       {"pl+m2", 170}, {"en+f3", 155}};
constexpr const char* kHeldOutTexts[] = {
    "Het regende de hele dag, dus bleven we binnen en lazen een boek.",
    "Vi gick längs stranden tills solen gick ner bakom bergen.",
    "A könyvtár csak délután nyit ki, ezért reggel a parkban sétáltunk.",
    "Nobody expected the meeting to run so long on a Friday evening.",
};
constexpr Talker kHeldOutTalkers[] = {{"nl+m1", 170}, {"sv+f1", 160}, {"hu+m6", 175}, {"en-gb-x-rp+f2", 165}};

std::vector<float> Pool(const char* const* texts, const Talker* talkers, size_t count) {
    std::vector<float> out;
    for (size_t i = 0; i < count; ++i) {
        RawSpeech raw;
        // A sentence that cannot be spoken is skipped, which leaves the pool shorter or even
        // empty.
        if (!SynthesizeRaw(texts[i], talkers[i].voice, talkers[i].rate, false, raw)) continue;
        const std::vector<int16_t> at16k = Resample(raw.samples, double(kSampleRate) / raw.sampleRate);
        out.insert(out.end(), at16k.begin(), at16k.end());
    }
    return out;
}

const std::vector<float>& PoolOf(bool heldOut) {
    // The first call initialises both pools, whichever one it asks for.
    static const std::vector<float> training = Pool(kTrainingTexts, kTrainingTalkers, std::size(kTrainingTexts));
    static const std::vector<float> held = Pool(kHeldOutTexts, kHeldOutTalkers, std::size(kHeldOutTexts));
    return heldOut ? held : training;
}

}  // namespace

void PrepareBabble() {
    PoolOf(false);
    PoolOf(true);
}

std::vector<float> MakeBabble(bool heldOutTalkers, size_t count, uint32_t seed) {
    const std::vector<float>& pool = PoolOf(heldOutTalkers);
    std::vector<float> out(count, 0.0f);
    // An empty pool gives silence, and must return here because the modulo below would divide by
    // zero.
    if (pool.empty()) return out;
    Choice choice(seed);
    for (int t = 0; t < kTalkers; ++t) {
        size_t at = choice.Next() % pool.size();
        // Reading wraps round: with a pool of 1000 samples and an offset of 990, output sample 10
        // comes from pool sample 0.
        for (size_t i = 0; i < count; ++i, ++at) out[i] += pool[at % pool.size()];
    }
    return out;
}
