// Trains the syllable recognizer's model set on espeak-ng and festival
// speech under varied recording conditions and writes every file its
// initialisation reads.
//
//   pv_syllable_trainer <model set folder> <work folder>
//
// The model set folder receives the configuration "Phonalyze.cfg" (names
// relative to that folder, so that it can be copied anywhere), the noise
// wave, the lexicons and the model files. The work folder (also the current
// folder while it runs: the front end keeps its temporary waves there)
// receives the model in every file form, held-out speech with the
// synthesiser's syllable times (heldout/NNN.wav and .txt: syllables said one
// by one, and phrases read with commas and without; the test's small set is
// listed in heldout/small.txt), and a scaled model for the benchmark. The
// corpus is made and trained on the cores of the process's affinity.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Conditions.h"
#include "Corpus.h"
#include "CorpusPlan.h"
#include "Festival.h"
#include "Feature.h"
#include "Inventory.h"
#include "ModelWriters.h"
#include "Resource.h"
#include "TempFile.h"
#include "Trainer.h"
#include "Workers.h"


namespace {

constexpr int kEspeakTrainingUtterances = 800;  // syllables said one by one
constexpr int kEspeakPhraseUtterances = 500;    // phrases, of each style
constexpr int kFestivalOrders = 2;      // passes over the syllables per voice and stretch
constexpr int kFestivalRenderings = 3;  // recordings made of each festival utterance
constexpr int kFestivalPhraseRenderings = 2;
constexpr int kSilenceUtterances = 160;  // noise or digital silence alone
// Played faster or slower by up to this much: festival has few voices, and
// its recordings, sped up or slowed down, stand in for other speakers.
constexpr double kEspeakSpeedRange = 0.09;
constexpr double kFestivalSpeedRange = 0.16;
constexpr int kHeldOutEspeakOrders = 1;
constexpr Style kPhraseStyles[] = {Style::kCommas, Style::kConnected};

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

// Syllable times of a held-out wave: "<family> <voice> <rate> <style>",
// then "<id> <first sample> <end sample>" lines.
std::string TimesText(const Utterance& u) {
    char rate[32];
    snprintf(rate, sizeof rate, "%g", u.spec.rate);
    std::string out = std::string(u.spec.family == Family::kFestival ? "festival " : "espeak-ng ") + u.spec.voice +
                      " " + rate + " " + StyleName(u.spec.style) + "\n";
    const std::vector<size_t> onsets = SyllableOnsets(u.phones);
    for (size_t i = 0; i < onsets.size() && i < u.spec.syllables.size(); ++i) {
        out += std::to_string(u.spec.syllables[i]) + " " + std::to_string(u.phones[onsets[i]].start) + " " +
               std::to_string(u.phones[onsets[i] + 1].end) + "\n";
    }
    return out;
}

// Festival's speech for every voice: one festival process per voice, as
// many at once as there are cores. A syllable said on its own is a
// sentence of its own (its silence before and after clean), and its
// utterance is put together from them; a phrase is one sentence.
struct FestivalBatch {
    const FestivalPlan* plan;
    std::vector<UtteranceSpec> specs;
    std::vector<FestivalSpeech> speech;  // per line
};

// The lines festival reads for an utterance.
std::vector<std::string> FestivalLines(const FestivalVoice& voice, const UtteranceSpec& spec) {
    const std::vector<Syllable> syllables = Syllables();
    std::vector<std::string> spellings;
    for (int id : spec.syllables) spellings.push_back(syllables[size_t(id)].spelling);
    if (spec.style != Style::kIsolated) return {FestivalText(voice, spellings, spec.style == Style::kCommas)};
    std::vector<std::string> out;
    for (const std::string& s : spellings) out.push_back(FestivalText(voice, {s}, true));
    return out;
}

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
        for (const UtteranceSpec& s : b.specs) {
            for (const std::string& line : FestivalLines(b.plan->voice, s)) {
                if (jobs.empty() || jobs.back().batch != &b || jobs.back().lines.size() == kLinesPerProcess) {
                    jobs.push_back({&b, std::string(b.plan->voice.name) + "_" + std::to_string(jobs.size()), {}, {}, {}});
                }
                jobs.back().lines.push_back({line, s.rate});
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

// Per voice, every stretch with orders passes over the syllables it says,
// in the style.
void AddFestivalSpecs(std::vector<FestivalBatch>& batches, const FestivalPlan* plans, size_t numPlans,
                      const double* stretches, size_t numStretches, int orders, uint32_t seed, Style style) {
    for (size_t v = 0; v < numPlans; ++v) {
        auto b = std::find_if(batches.begin(), batches.end(), [&](const FestivalBatch& x) { return x.plan == &plans[v]; });
        if (b == batches.end()) b = batches.insert(batches.end(), FestivalBatch{&plans[v], {}, {}});
        for (size_t s = 0; s < numStretches; ++s) {
            if (stretches[s] > plans[v].maxStretch) continue;
            for (int o = 0; o < orders; ++o) {
                const std::vector<std::vector<int>> cut =
                    style == Style::kIsolated ? Orders(seed++, plans[v].unsaid) : PhraseOrders(seed++, plans[v].unsaid);
                for (const std::vector<int>& order : cut) {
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

// Each utterance's speech, from the lines festival read for it.
bool FestivalSpeechOf(const FestivalBatch& b, std::vector<NativeSpeech>& out) {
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

// A recording of the corpus.
struct Recording {
    UtteranceSpec spec;
    const NativeSpeech* festival = nullptr;  // festival's speech, else espeak-ng speaks now
};

// The recording's samples and phones: festival's speech, or espeak-ng's now.
bool Make(const Recording& r, Utterance& out, std::string& error) {
    NativeSpeech native;
    if (r.spec.family == Family::kEspeak && !SpeakWithEspeak(r.spec, native, error)) return false;
    out = Render(r.festival != nullptr ? *r.festival : native, r.spec);
    return true;
}

// An espeak-ng recording of the training: any voice, variant and rate.
Recording EspeakTraining(Choice& choice, uint32_t orderSeed, Style style) {
    Recording r;
    r.spec.family = Family::kEspeak;
    r.spec.style = style;
    const char* variant = kTrainingVariants[choice.Next() % std::size(kTrainingVariants)];
    r.spec.voice = std::string(kEspeakVoices[choice.Next() % 2]) + (*variant ? "+" : "") + variant;
    r.spec.rate = kTrainingRates[choice.Next() % std::size(kTrainingRates)];
    std::vector<std::vector<int>> orders = Orders(orderSeed);
    r.spec.syllables = orders[choice.Next() % orders.size()];
    r.spec.conditions = TrainingConditions(choice, r.spec.syllables.size(), kEspeakSpeedRange, style);
    return r;
}

// The training corpus's vectors, labelled, made in worker processes.
bool TrainingData(const std::vector<Recording>& recordings, const std::string& config, const std::string& work,
                  std::vector<TrainingUtterance>& data) {
    const auto makeWork = [&]() -> ItemWork {
        auto feature = std::make_shared<Feature>(new Resource(config.c_str()), true);
        // The recognizer's endpoint settings, so the vectors are those of a run.
        feature->SetStartCondition(0, 1.01f);
        feature->SetEndCondition(1000, 1.02f);
        feature->SetInitialFrames(50);
        return [&recordings, &work, feature](size_t i, std::string& out, std::string& error) {
            Utterance u;
            FeatureFrames frames;
            if (!Make(recordings[i], u, error)) return false;
            if (!Features(*feature, u, work, frames)) {
                error = "no features from a training wave";
                return false;
            }
            out = UtteranceBytes(LabelFrames(u, std::move(frames), kWindowSize, kWindowShift));
            return true;
        };
    };
    data.resize(recordings.size());
    bool ok = true;
    std::string error;
    const auto take = [&](size_t i, const std::string& bytes) { ok = UtteranceFromBytes(bytes, data[i]) && ok; };
    if (!InWorkerProcesses(recordings.size(), work, makeWork, take, error)) return Fail(error);
    return ok || Fail("a worker's vectors do not read back");
}

// Held-out speech: variants, rates and voices never trained, every
// syllable at least once per voice, rate and style.
std::vector<Recording> HeldOutEspeak(Choice& choice, Style style, std::vector<bool>& small) {
    std::vector<Recording> out;
    for (size_t v = 0; v < std::size(kHeldOutVariants); ++v) {
        for (int k = 0; k < 2; ++k) {
            const int rate = kHeldOutRates[(v + size_t(3 * k)) % std::size(kHeldOutRates)];
            for (int o = 0; o < kHeldOutEspeakOrders; ++o) {
                const uint32_t seed = uint32_t(7000 + 10 * v + size_t(k) + 1000 * size_t(style));
                const std::vector<std::vector<int>> orders =
                    style == Style::kIsolated ? Orders(seed) : PhraseOrders(seed);
                for (size_t i = 0; i < orders.size(); ++i) {
                    Recording r;
                    r.spec.family = Family::kEspeak;
                    r.spec.style = style;
                    r.spec.voice = std::string(kEspeakVoices[(v + size_t(k)) % 2]) + "+" + kHeldOutVariants[v];
                    r.spec.rate = rate;
                    r.spec.syllables = orders[i];
                    r.spec.conditions = HeldOutConditions(choice, orders[i].size(), style);
                    out.push_back(r);
                    small.push_back(style == Style::kIsolated && k == 0 && i < 3);
                }
            }
        }
    }
    return out;
}

bool Run(const std::string& setFolder, const std::string& workFolder) {
    if (!MakeFolder(setFolder) || !MakeFolder(workFolder)) return Fail("cannot create the output folders");
    const std::string set = Absolute(setFolder), work = Absolute(workFolder);
    if (chdir(work.c_str()) != 0) return Fail("cannot enter " + work);

    const std::vector<Syllable> syllables = Syllables();
    const std::string config = set + "/Phonalyze.cfg";
    ConfigPaths paths{set + "/Model", set + "/Syllable.lex", set + "/Syllable.tree", set + "/Noise.wav"};
    if (!WriteWholeFile(paths.lexicon, LexiconFileBytes(syllables)) ||
        !WriteWholeFile(paths.treeLexicon, TreeLexiconFileBytes(syllables)) ||
        !WriteWave(paths.noiseComp, NoiseFloor(kSampleRate, 1)) ||
        !WriteWholeFile(config, ConfigFileBytes({"Model", "Syllable.lex", "Syllable.tree", "Noise.wav"}))) {
        return Fail("cannot write the model set's files");
    }
    int dimension = 0;
    {
        // Gone before the workers start: they make their own.
        Feature feature(new Resource(config.c_str()), true);
        if (feature.InitResult() != 0) return Fail("the front end refused the configuration");
        dimension = feature.TotalDimension();
    }

    // festival speaks first, all batches at once.
    std::vector<FestivalBatch> training, heldOut;
    AddFestivalSpecs(training, kTrainingFestival, std::size(kTrainingFestival), kTrainingStretches,
                     std::size(kTrainingStretches), kFestivalOrders, 300, Style::kIsolated);
    AddFestivalSpecs(heldOut, kHeldOutFestival, std::size(kHeldOutFestival), kHeldOutStretches,
                     std::size(kHeldOutStretches), 1, 9000, Style::kIsolated);
    for (Style style : kPhraseStyles) {
        AddFestivalSpecs(training, kTrainingFestival, std::size(kTrainingFestival), kTrainingStretches,
                         std::size(kTrainingStretches), 1, 500 + 100 * uint32_t(style), style);
        AddFestivalSpecs(heldOut, kHeldOutFestival, std::size(kHeldOutFestival), kHeldOutStretches,
                         std::size(kHeldOutStretches), 1, 9000 + 100 * uint32_t(style), style);
    }
    std::vector<FestivalBatch> all = training;
    all.insert(all.end(), heldOut.begin(), heldOut.end());
    if (!SpeakBatches(all, work)) return false;
    std::vector<NativeSpeech> festivalSpeech;
    std::vector<UtteranceSpec> festivalSpecs;
    for (const FestivalBatch& b : all) {
        if (!FestivalSpeechOf(b, festivalSpeech)) return false;
        festivalSpecs.insert(festivalSpecs.end(), b.specs.begin(), b.specs.end());
    }
    size_t trainingFestival = 0;
    for (const FestivalBatch& b : training) trainingFestival += b.specs.size();

    // The training recordings: espeak-ng, festival, silence and noise.
    std::vector<Recording> recordings;
    Choice choice(77);
    uint32_t orderSeed = 100;
    for (int i = 0; i < kEspeakTrainingUtterances; ++i) {
        recordings.push_back(EspeakTraining(choice, orderSeed++, Style::kIsolated));
    }
    for (Style style : kPhraseStyles) {
        for (int i = 0; i < kEspeakPhraseUtterances; ++i) recordings.push_back(EspeakTraining(choice, orderSeed++, style));
    }
    for (size_t i = 0; i < trainingFestival; ++i) {
        const bool isolated = festivalSpecs[i].style == Style::kIsolated;
        for (int k = 0; k < (isolated ? kFestivalRenderings : kFestivalPhraseRenderings); ++k) {
            Recording r{festivalSpecs[i], &festivalSpeech[i]};
            r.spec.conditions =
                TrainingConditions(choice, r.spec.syllables.size(), kFestivalSpeedRange, r.spec.style);
            recordings.push_back(r);
        }
    }
    for (int i = 0; i < kSilenceUtterances; ++i) recordings.push_back({SilenceSpec(choice), nullptr});

    std::vector<TrainingUtterance> data;
    if (!TrainingData(recordings, config, work, data)) return false;
    size_t frames = 0;
    for (const TrainingUtterance& u : data) frames += u.frames.vectors.size();
    fprintf(stderr, "pv_syllable_trainer: %zu recordings, %zu frames\n", data.size(), frames);
    const ModelSet model = TrainModels(data, dimension);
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

    // Held-out speech. The test's small set is listed in small.txt: the
    // first utterances of a few of the voices saying syllables one by one.
    if (!MakeFolder(work + "/heldout")) return Fail("cannot create the held-out folder");
    std::vector<Recording> held;
    std::vector<bool> small;
    Choice heldChoice(4711);
    for (Style style : {Style::kIsolated, Style::kCommas, Style::kConnected}) {
        const std::vector<Recording> espeak = HeldOutEspeak(heldChoice, style, small);
        held.insert(held.end(), espeak.begin(), espeak.end());
        size_t said = 0;
        for (size_t i = trainingFestival; i < festivalSpecs.size(); ++i) {
            if (festivalSpecs[i].style != style) continue;
            Recording r{festivalSpecs[i], &festivalSpeech[i]};
            r.spec.conditions = HeldOutConditions(heldChoice, r.spec.syllables.size(), style);
            held.push_back(r);
            small.push_back(style == Style::kIsolated && said++ % 2 == 0);
        }
    }
    std::string smallList;
    for (size_t index = 0; index < held.size(); ++index) {
        Utterance u;
        std::string error;
        if (!Make(held[index], u, error)) return Fail(error);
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
    bench.spec.conditions = HeldOutConditions(heldChoice, longOrder.size(), Style::kIsolated);
    Utterance u;
    std::string error;
    if (!Make(bench, u, error)) return Fail(error);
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
