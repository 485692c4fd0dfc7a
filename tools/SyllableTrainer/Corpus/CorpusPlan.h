// Who says the corpus's syllables, how, and under which recording
// conditions: the training's voices, variants, rates and styles, and those
// held out for judging the model set.
#pragma once

#include <cstdint>
#include <vector>

#include "Conditions.h"
#include "Corpus.h"
#include "Festival.h"

// espeak-ng's variants: the trainer's, and those held out for judging it
// (with rates it never hears): among them two breathy ones (f3, sandro) and
// two of the Klatt synthesiser (klatt3, edward). Left out of both: the
// whispers and the robots, which no recording sounds like.
inline constexpr const char* kTrainingVariants[] = {
    "", "Alex", "Alicia", "Andy", "Annie", "AnxiousAndy", "Denis", "Diogo", "Gene2", "Henrique", "Hugo",
    "Jacky", "Lee", "Marco", "Mario", "Michael", "Mike", "Nguyen", "RicishayMax", "RicishayMax2",
    "RicishayMax3", "Storm", "Tweaky", "adam", "anika", "announcer", "antonio", "aunty", "belinda",
    "benjamin", "boris", "caleb", "david", "ed", "edward2", "f2", "f4", "f5", "fast", "grandma",
    "grandpa", "gustave", "iven", "iven2", "iven3", "iven4", "john", "kaukovalta", "klatt", "klatt2",
    "klatt4", "klatt5", "klatt6", "linda", "m1", "m2", "m3", "m4", "m6", "m7", "m8", "marcelo", "michel",
    "miguel", "norbert", "pablo", "paul", "pedro", "quincy", "rob", "robert", "shelby", "steph2",
    "steph3", "travis", "victor", "zac"};
inline constexpr const char* kHeldOutVariants[] = {"m5",    "f1",   "klatt3", "Andrea", "edward",
                                                   "steph", "Gene", "max",    "f3",     "sandro"};
// The training's breathy variants.
inline constexpr const char* kTrainingBreathyVariants[] = {"Alicia", "f2", "f5", "victor"};
// The training's Klatt variants.
inline constexpr const char* kTrainingKlattVariants[] = {"klatt", "klatt2", "klatt4", "klatt5", "klatt6"};
// The held-out set's breathy and Klatt variants, reported together.
inline constexpr const char* kBreathyAndKlattVariants[] = {"f3", "sandro", "klatt3", "edward"};
inline constexpr const char* kEspeakVoices[] = {"es", "es-419"};
// Words a minute: the held-out rates run from 90 to 260, the training's
// around and between them.
inline constexpr int kTrainingRates[] = {80, 100, 110, 135, 165, 175, 200, 215, 245, 275, 290};
inline constexpr int kHeldOutRates[] = {90, 120, 150, 190, 230, 260};

// festival's voices whose languages say these syllables as written, and
// its English voices reading them by phones (more speakers and consonants
// said another way); the Finnish "lj" voice has no diphone from silence into
// "l", so it says no "l" syllable, and "ked" and "slt" none into "uw".
// Festival's Italian and Catalan voices are never used: they are kept for
// judging the set by hand. "machac" overruns a buffer when slowed much (it
// crashes, then or a few sentences later), so it is never slowed beyond 1.2.
struct FestivalPlan {
    FestivalVoice voice;
    const char* unsaid;  // consonants the voice mangles
    double maxStretch;
};
inline constexpr FestivalPlan kTrainingFestival[] = {
    {{"czech_dita", "cs"}, "", 2.0},
    {{"czech_krb", "cs"}, "", 2.0},
    {{"czech_machac", "cs"}, "", 1.2},
    {{"suo_fi_lj_diphone", "fi"}, "l", 2.0},
    {{"kal_diphone", "en"}, "", 2.0},
    {{"ked_diphone", "en"}, "u", 2.0},
    {{"cmu_us_slt_arctic_hts", "en"}, "u", 2.0},
};
inline constexpr FestivalPlan kHeldOutFestival[] = {
    {{"czech_ph", "cs"}, "", 2.0},
    {{"hy_fi_mv_diphone", "fi"}, "", 2.0},
};
inline constexpr double kTrainingStretches[] = {0.7, 0.9, 1.15, 1.45, 1.8};
inline constexpr double kHeldOutStretches[] = {0.8, 1.3};

// The syllable ids a voice says, shuffled by seed and cut into utterances
// of 3 to 8 (the last may be shorter).
std::vector<std::vector<int>> Orders(uint32_t seed, const char* unsaid = "");
// The same cut into phrases of 4 to 8.
std::vector<std::vector<int>> PhraseOrders(uint32_t seed, const char* unsaid = "");

// Recording conditions for training: everything real use may bring. The
// pauses between syllables said one by one are set; a phrase keeps the
// synthesiser's own.
Conditions TrainingConditions(Choice& choice, size_t syllables, double speedRange, Style style);

// A copy's room, band, noise and clipping for training: rooms of several
// sizes, telephones' and small microphones' bands, white, pink and brown
// noise and other talkers at 5 to 30 dB, clipping 3 to 20 dB past full
// scale; never the held-out set's parameters (HeldOutAcoustics).
Acoustics TrainingAcoustics(Choice& choice);

// Held out: pauses of a quarter to half a second between syllables said one
// by one, a level and noise floor of ordinary recordings, now and then a
// breath in a pause.
Conditions HeldOutConditions(Choice& choice, size_t syllables, Style style);

// The held-out set's recording conditions, by name ("clean" has none): the
// rows of its report. A level of 1 keeps the recording's own.
struct NamedAcoustics {
    const char* name;
    Acoustics acoustics;
    double peakDbfs;
};
std::vector<NamedAcoustics> HeldOutAcoustics();

// Silence or noise alone, or digital silence, half a second to three.
UtteranceSpec SilenceSpec(Choice& choice);
