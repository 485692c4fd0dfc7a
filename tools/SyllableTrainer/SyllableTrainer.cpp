// Trains the syllable recognizer's model set on espeak-ng and festival
// speech under varied recording conditions and writes every file its
// initialisation reads.
//
//   pv_syllable_trainer <model set folder> <work folder>
//
// The model set folder receives the configuration "Phonalyze.cfg" (names
// relative to that folder, so that it can be copied anywhere), the noise wave, the lexicons and the model files. The work folder
// (also the current folder while it runs: the front end keeps its temporary
// waves there) receives the model in every file form, held-out speech with
// the synthesiser's syllable times (heldout/NNN.wav and .txt, and the
// test's small set in heldout/small.txt), and a scaled model for the
// benchmark. Training uses the cores of the process's affinity.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Conditions.h"
#include "Corpus.h"
#include "Festival.h"
#include "Feature.h"
#include "Inventory.h"
#include "ModelWriters.h"
#include "Resource.h"
#include "TempFile.h"
#include "Trainer.h"

namespace {

// espeak-ng's variants: the trainer's, and those held out for judging it
// (with rates it never hears). Left out of both: the whispers and the
// robots, which no recording sounds like.
const char* const kTrainingVariants[] = {
    "", "Alex", "Alicia", "Andy", "Annie", "AnxiousAndy", "Denis", "Diogo", "Gene2", "Henrique", "Hugo",
    "Jacky", "Lee", "Marco", "Mario", "Michael", "Mike", "Nguyen", "RicishayMax", "RicishayMax2",
    "RicishayMax3", "Storm", "Tweaky", "adam", "anika", "announcer", "antonio", "aunty", "belinda",
    "benjamin", "boris", "caleb", "david", "ed", "edward2", "f2", "f3", "f4", "f5", "fast", "grandma",
    "grandpa", "gustave", "iven", "iven2", "iven3", "iven4", "john", "kaukovalta", "klatt", "klatt2",
    "klatt4", "klatt5", "klatt6", "linda", "m1", "m2", "m3", "m4", "m6", "m7", "m8", "marcelo", "michel",
    "miguel", "norbert", "pablo", "paul", "pedro", "quincy", "rob", "robert", "sandro", "shelby", "steph2",
    "steph3", "travis", "victor", "zac"};
const char* const kHeldOutVariants[] = {"m5", "f1", "klatt3", "Andrea", "edward", "steph", "Gene", "max"};
const char* const kEspeakVoices[] = {"es", "es-419"};
const int kTrainingRates[] = {80, 95, 110, 125, 140, 160, 180, 200, 225, 245, 260};
const int kHeldOutRates[] = {88, 132, 170, 212, 252};

// festival's voices whose languages say these syllables as written, and
// its English voices reading them by phones (more speakers and consonants
// said another way); the Finnish "lj" voice has no diphone from silence into
// "l", so it says no "l" syllable, and "ked" and "slt" none into "uw". Festival's Italian and Catalan voices are never used: they are
// kept for judging the set by hand.
// "machac" overruns a buffer when slowed much (its next sentence then
// crashes), so it is never slowed beyond 1.5.
struct FestivalPlan {
    FestivalVoice voice;
    const char* unsaid;  // consonants the voice mangles
    double maxStretch;
};
const FestivalPlan kTrainingFestival[] = {
    {{"czech_dita", "cs"}, "", 2.0},
    {{"czech_krb", "cs"}, "", 2.0},
    {{"czech_machac", "cs"}, "", 1.5},
    {{"suo_fi_lj_diphone", "fi"}, "l", 2.0},
    {{"kal_diphone", "en"}, "", 2.0},
    {{"ked_diphone", "en"}, "u", 2.0},
    {{"cmu_us_slt_arctic_hts", "en"}, "u", 2.0},
};
const FestivalPlan kHeldOutFestival[] = {
    {{"czech_ph", "cs"}, "", 2.0},
    {{"hy_fi_mv_diphone", "fi"}, "", 2.0},
};
const double kTrainingStretches[] = {0.7, 0.9, 1.15, 1.45, 1.8};
const double kHeldOutStretches[] = {0.8, 1.3};

constexpr int kEspeakTrainingUtterances = 800;
constexpr int kFestivalOrders = 2;      // passes over the syllables per voice and stretch
constexpr int kFestivalRenderings = 3;  // recordings made of each festival utterance
constexpr int kSilenceUtterances = 160;  // noise or digital silence alone
// Played faster or slower by up to this much: festival has few voices, and
// its recordings, sped up or slowed down, stand in for other speakers.
constexpr double kEspeakSpeedRange = 0.09;
constexpr double kFestivalSpeedRange = 0.16;
constexpr int kHeldOutEspeakOrders = 1;

// The syllable ids a voice says, shuffled by seed and cut into utterances
// of 3 to 8.
std::vector<std::vector<int>> Orders(uint32_t seed, const char* unsaid = "") {
    const std::vector<Syllable> syllables = Syllables();
    std::vector<int> ids;
    for (int i = 0; i < kNumSyllables; ++i) {
        const Syllable& s = syllables[size_t(i)];
        if (strchr(unsaid, s.consonant) == nullptr && strchr(unsaid, s.vowel) == nullptr) ids.push_back(i);
    }
    Choice choice(seed);
    for (size_t i = ids.size() - 1; i > 0; --i) std::swap(ids[i], ids[choice.Next() % uint32_t(i + 1)]);
    std::vector<std::vector<int>> out;
    for (size_t i = 0; i < ids.size();) {
        const size_t n = std::min(size_t(choice.Between(3, 8)), ids.size() - i);
        out.emplace_back(ids.begin() + long(i), ids.begin() + long(i + n));
        i += n;
    }
    return out;
}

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

// Recording conditions for training: everything real use may bring.
Conditions TrainingConditions(Choice& choice, size_t syllables, double speedRange) {
    Conditions c;
    c.speed = choice.Uniform(1.0 - speedRange, 1.0 + speedRange);
    for (size_t i = 1; i < syllables; ++i) c.pausesMs.push_back(choice.Between(0, 9) == 0 ? -1 : choice.Between(70, 700));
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

// Held out: pauses of a quarter to half a second, a level and noise floor
// of ordinary recordings.
Conditions HeldOutConditions(Choice& choice, size_t syllables) {
    Conditions c;
    c.speed = 1.0;
    for (size_t i = 1; i < syllables; ++i) c.pausesMs.push_back(choice.Between(250, 400));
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

// Silence or noise alone, or digital silence, half a second to three.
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

bool MakeFolder(const std::string& path) {
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

std::string Absolute(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

bool Fail(const std::string& message) {
    fprintf(stderr, "pv_syllable_trainer: %s\n", message.c_str());
    return false;
}

// A model folder: phone set, genones, states, triphones in the given forms.
bool WriteModelFolder(const std::string& folder, const ModelSet& model, ModelForm form, bool wig,
                      bool binaryPhones) {
    return MakeFolder(folder) &&
           WriteWholeFile(folder + "/Phoneme", PhonemeFileBytes(model, binaryPhones)) &&
           WriteWholeFile(folder + "/Genone", GenoneFileBytes(model, form, wig)) &&
           WriteWholeFile(folder + "/State", StateFileBytes(model, form, wig)) &&
           WriteWholeFile(folder + "/Triphone", TriphoneFileBytes(model, binaryPhones));
}

// The utterance's wave in a scratch file, its vectors, the file removed.
bool Features(Feature& feature, const Utterance& u, const std::string& work, FeatureFrames& frames) {
    char name[4096];
    const int fd = CreateUniqueFile((work + "/").c_str(), "utt", ".wav", name, sizeof name);
    if (fd < 0) return false;
    close(fd);
    const bool ok = WriteWave(name, u.samples) && ExtractFeatures(feature, name, frames);
    unlink(name);
    return ok;
}

// Syllable times of a held-out wave: "<family> <voice> <rate>", then
// "<id> <first sample> <end sample>" lines.
std::string TimesText(const Utterance& u) {
    char rate[32];
    snprintf(rate, sizeof rate, "%g", u.spec.rate);
    std::string out = std::string(u.spec.family == Family::kFestival ? "festival " : "espeak-ng ") + u.spec.voice +
                      " " + rate + "\n";
    size_t k = 1;
    for (int id : u.spec.syllables) {
        out += std::to_string(id) + " " + std::to_string(u.phones[k].start) + " " +
               std::to_string(u.phones[k + 1].end) + "\n";
        k += 3;
    }
    return out;
}

// Festival's speech for every voice: one festival process per voice, as
// many at once as there are cores. Each syllable is said on its own (as a
// sentence, its silence before and after clean), and the utterance is put
// together from them.
struct FestivalBatch {
    const FestivalPlan* plan;
    std::vector<UtteranceSpec> specs;
    std::vector<FestivalSpeech> speech;
    std::string error;
};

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
    const std::vector<Syllable> syllables = Syllables();
    for (FestivalBatch& b : batches) {
        for (const UtteranceSpec& s : b.specs) {
            for (int id : s.syllables) {
                if (jobs.empty() || jobs.back().batch != &b || jobs.back().lines.size() == kLinesPerProcess) {
                    jobs.push_back({&b, std::string(b.plan->voice.name) + "_" + std::to_string(jobs.size()), {}, {}, {}});
                }
                jobs.back().lines.push_back({FestivalText(b.plan->voice, {syllables[size_t(id)].spelling}), s.rate});
            }
        }
    }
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
    for (Job& j : jobs) {
        if (!j.error.empty()) return Fail(j.error);
        j.batch->speech.insert(j.batch->speech.end(), j.speech.begin(), j.speech.end());
    }
    return true;
}

// Per voice, every stretch with orders passes over the syllables it says.
std::vector<FestivalBatch> FestivalBatches(const FestivalPlan* plans, size_t numPlans, const double* stretches,
                                           size_t numStretches, int orders, uint32_t seed) {
    std::vector<FestivalBatch> out;
    for (size_t v = 0; v < numPlans; ++v) {
        FestivalBatch b{&plans[v], {}, {}, {}};
        for (size_t s = 0; s < numStretches; ++s) {
            if (stretches[s] > plans[v].maxStretch) continue;
            for (int o = 0; o < orders; ++o) {
                for (const std::vector<int>& order : Orders(seed++, plans[v].unsaid)) {
                    UtteranceSpec spec;
                    spec.family = Family::kFestival;
                    spec.voice = plans[v].voice.name;
                    spec.rate = stretches[s];
                    spec.syllables = order;
                    b.specs.push_back(spec);
                }
            }
        }
        out.push_back(b);
    }
    return out;
}

// The recordings of the training corpus, in a fixed order.
struct Recording {
    UtteranceSpec spec;
    const NativeSpeech* festival = nullptr;  // festival's speech, else espeak-ng speaks now
};

bool Run(const std::string& setFolder, const std::string& workFolder) {
    if (!MakeFolder(setFolder) || !MakeFolder(workFolder)) return Fail("cannot create the output folders");
    const std::string set = Absolute(setFolder), work = Absolute(workFolder);
    if (chdir(work.c_str()) != 0) return Fail("cannot enter " + work);

    const std::vector<Syllable> syllables = Syllables();
    ConfigPaths paths{set + "/Model", set + "/Syllable.lex", set + "/Syllable.tree", set + "/Noise.wav"};
    if (!WriteWholeFile(paths.lexicon, LexiconFileBytes(syllables)) ||
        !WriteWholeFile(paths.treeLexicon, TreeLexiconFileBytes(syllables)) ||
        !WriteWave(paths.noiseComp, NoiseFloor(kSampleRate, 1)) ||
        !WriteWholeFile(set + "/Phonalyze.cfg",
                        ConfigFileBytes({"Model", "Syllable.lex", "Syllable.tree", "Noise.wav"}))) {
        return Fail("cannot write the model set's files");
    }

    Feature feature(new Resource((set + "/Phonalyze.cfg").c_str()), true);
    if (feature.InitResult() != 0) return Fail("the front end refused the configuration");
    // The recognizer's endpoint settings, so the vectors are those of a run.
    feature.SetStartCondition(0, 1.01f);
    feature.SetEndCondition(1000, 1.02f);
    feature.SetInitialFrames(50);

    // festival speaks first, all batches at once.
    std::vector<FestivalBatch> training =
        FestivalBatches(kTrainingFestival, std::size(kTrainingFestival), kTrainingStretches,
                        std::size(kTrainingStretches), kFestivalOrders, 300);
    std::vector<FestivalBatch> heldOut = FestivalBatches(kHeldOutFestival, std::size(kHeldOutFestival),
                                                         kHeldOutStretches, std::size(kHeldOutStretches), 1, 9000);
    std::vector<FestivalBatch> all = training;
    all.insert(all.end(), heldOut.begin(), heldOut.end());
    if (!SpeakBatches(all, work)) return false;
    std::vector<NativeSpeech> festivalSpeech;
    std::vector<UtteranceSpec> festivalSpecs;
    for (const FestivalBatch& b : all) {
        size_t line = 0;
        for (const UtteranceSpec& spec : b.specs) {
            std::vector<NativeSpeech> parts;
            for (int id : spec.syllables) {
                UtteranceSpec one = spec;
                one.syllables = {id};
                NativeSpeech n;
                std::string error;
                if (!FromFestival(b.speech[line++], one, n, error)) return Fail(error);
                parts.push_back(std::move(n));
            }
            festivalSpeech.push_back(Join(parts));
            festivalSpecs.push_back(spec);
        }
    }
    size_t trainingFestival = 0;
    for (const FestivalBatch& b : training) trainingFestival += b.specs.size();

    // The training recordings: espeak-ng, festival, silence and noise.
    std::vector<Recording> recordings;
    Choice choice(77);
    std::vector<int> pool;
    uint32_t orderSeed = 100;
    for (int i = 0; i < kEspeakTrainingUtterances; ++i) {
        Recording r;
        r.spec.family = Family::kEspeak;
        const char* variant = kTrainingVariants[choice.Next() % std::size(kTrainingVariants)];
        r.spec.voice = std::string(kEspeakVoices[choice.Next() % 2]) + (*variant ? "+" : "") + variant;
        r.spec.rate = kTrainingRates[choice.Next() % std::size(kTrainingRates)];
        std::vector<std::vector<int>> orders = Orders(orderSeed++);
        r.spec.syllables = orders[choice.Next() % orders.size()];
        r.spec.conditions = TrainingConditions(choice, r.spec.syllables.size(), kEspeakSpeedRange);
        recordings.push_back(r);
    }
    for (size_t i = 0; i < trainingFestival; ++i) {
        for (int k = 0; k < kFestivalRenderings; ++k) {
            Recording r{festivalSpecs[i], &festivalSpeech[i]};
            r.spec.conditions = TrainingConditions(choice, r.spec.syllables.size(), kFestivalSpeedRange);
            recordings.push_back(r);
        }
    }
    for (int i = 0; i < kSilenceUtterances; ++i) recordings.push_back({SilenceSpec(choice), nullptr});

    std::vector<TrainingUtterance> data;
    for (const Recording& r : recordings) {
        NativeSpeech native;
        std::string error;
        if (r.spec.family == Family::kEspeak && !SpeakWithEspeak(r.spec, native, error)) return Fail(error);
        const Utterance u = Render(r.festival != nullptr ? *r.festival : native, r.spec);
        FeatureFrames frames;
        if (!Features(feature, u, work, frames)) return Fail("no features from a training wave");
        data.push_back(LabelFrames(u, std::move(frames), kWindowSize, kWindowShift));
    }
    size_t frames = 0;
    for (const TrainingUtterance& u : data) frames += u.frames.vectors.size();
    fprintf(stderr, "pv_syllable_trainer: %zu recordings, %zu frames\n", data.size(), frames);
    const ModelSet model = TrainModels(data, feature.TotalDimension());
    data.clear();

    if (!WriteModelFolder(paths.acousticModel, model, ModelForm::kWisBinary, false, true)) {
        return Fail("cannot write the model files");
    }

    // Every file form, each a complete model folder with its configuration.
    struct FormCase {
        const char* name;
        ModelForm form;
        bool wig;
    };
    const FormCase forms[] = {
        {"VersionedTextWIS", ModelForm::kVersionedText, false},
        {"VersionedTextWIG", ModelForm::kVersionedText, true},
        {"VersionedBinaryWIS", ModelForm::kVersionedBinary, false},
        {"VersionedBinaryWIG", ModelForm::kVersionedBinary, true},
        {"WigBinary", ModelForm::kWigBinary, true},
        {"WigText", ModelForm::kWigText, true},
        {"WisBinary", ModelForm::kWisBinary, false},
        {"PlainText", ModelForm::kPlainText, false},
    };
    if (!MakeFolder(work + "/forms")) return Fail("cannot create the forms folder");
    for (const FormCase& f : forms) {
        ConfigPaths p = paths;
        p.acousticModel = work + "/forms/" + f.name;
        if (!WriteModelFolder(p.acousticModel, model, f.form, f.wig, FormIsBinary(f.form)) ||
            !WriteWholeFile(p.acousticModel + ".cfg", ConfigFileBytes(p))) {
            return Fail("cannot write the model forms");
        }
    }

    // The benchmark's scaled model.
    ConfigPaths scaled = paths;
    scaled.acousticModel = work + "/Scaled128";
    if (!WriteModelFolder(scaled.acousticModel, ScaleCodebooks(model, 128), ModelForm::kWisBinary, false,
                          true) ||
        !WriteWholeFile(scaled.acousticModel + ".cfg", ConfigFileBytes(scaled))) {
        return Fail("cannot write the scaled model");
    }

    // Held-out speech: variants, rates and voices never trained, every
    // syllable at least once per voice and rate. The test's small set is
    // listed in small.txt: the first utterances of a few of them.
    if (!MakeFolder(work + "/heldout")) return Fail("cannot create the held-out folder");
    std::vector<Recording> held;
    std::vector<bool> small;
    Choice heldChoice(4711);
    for (size_t v = 0; v < std::size(kHeldOutVariants); ++v) {
        for (int k = 0; k < 2; ++k) {
            const int rate = kHeldOutRates[(v + size_t(3 * k)) % std::size(kHeldOutRates)];
            for (int o = 0; o < kHeldOutEspeakOrders; ++o) {
                const std::vector<std::vector<int>> orders = Orders(uint32_t(7000 + 10 * v + size_t(k)));
                for (size_t i = 0; i < orders.size(); ++i) {
                    Recording r;
                    r.spec.family = Family::kEspeak;
                    r.spec.voice = std::string(kEspeakVoices[(v + size_t(k)) % 2]) + "+" + kHeldOutVariants[v];
                    r.spec.rate = rate;
                    r.spec.syllables = orders[i];
                    r.spec.conditions = HeldOutConditions(heldChoice, orders[i].size());
                    held.push_back(r);
                    small.push_back(k == 0 && i < 3);
                }
            }
        }
    }
    for (size_t i = trainingFestival; i < festivalSpecs.size(); ++i) {
        Recording r{festivalSpecs[i], &festivalSpeech[i]};
        r.spec.conditions = HeldOutConditions(heldChoice, r.spec.syllables.size());
        held.push_back(r);
        small.push_back((i - trainingFestival) % 2 == 0);
    }
    std::string smallList;
    for (size_t index = 0; index < held.size(); ++index) {
        const Recording& r = held[index];
        NativeSpeech native;
        std::string error;
        if (r.spec.family == Family::kEspeak && !SpeakWithEspeak(r.spec, native, error)) return Fail(error);
        const Utterance u = Render(r.festival != nullptr ? *r.festival : native, r.spec);
        char number[32];
        snprintf(number, sizeof number, "%03d", int(index));
        const std::string base = work + "/heldout/" + number;
        if (!WriteWave(base + ".wav", u.samples) || !WriteScratchFile(base + ".txt", TimesText(u))) {
            return Fail("cannot write the held-out speech");
        }
        if (small[index]) smallList += std::string(number) + "\n";
    }
    if (!WriteWholeFile(work + "/heldout/small.txt", smallList)) return Fail("cannot write the held-out list");

    // About ten seconds of held-out speech for the benchmark.
    std::vector<int> longOrder;
    for (const std::vector<int>& order : Orders(4242)) longOrder.insert(longOrder.end(), order.begin(), order.end());
    longOrder.resize(22);
    Recording bench;
    bench.spec.voice = "es+m5";
    bench.spec.rate = 160;
    bench.spec.syllables = longOrder;
    bench.spec.conditions = HeldOutConditions(heldChoice, longOrder.size());
    NativeSpeech native;
    std::string error;
    if (!SpeakWithEspeak(bench.spec, native, error)) return Fail(error);
    const Utterance u = Render(native, bench.spec);
    if (!WriteWave(work + "/Bench.wav", u.samples) || !WriteWholeFile(work + "/Bench.txt", TimesText(u))) {
        return Fail("cannot write the benchmark speech");
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s <model set folder> <work folder>\n", argv[0]);
        return 2;
    }
    return Run(argv[1], argv[2]) ? 0 : 1;
}
