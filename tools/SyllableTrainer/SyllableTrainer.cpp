// Trains the syllable recognizer's model set on espeak-ng and festival
// speech under varied recording conditions, and writes what judges a set.
//
//   pv_syllable_trainer train [--small] <model set folder> <work folder>
//   pv_syllable_trainer heldout <model set folder> <work folder>
//
// train writes the model set: the configuration "Phonalyze.cfg" (names
// relative to its folder, so that it can be copied anywhere), the noise
// wave, the lexicons and the model files; --small trains on a twentieth of
// the corpus, to show in little time that training is deterministic.
// heldout reads a model set written before (the committed one). Both then
// write into the work folder (also the current folder while they run: the
// front end keeps its temporary waves there) the model in every file form,
// a scaled model for the benchmark and the held-out speech (HeldOut.h);
// train then prints the held-out report (HeldOutReport.h).
#include <unistd.h>

#include <climits>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Babble.h"
#include "Conditions.h"
#include "Corpus.h"
#include "CorpusPlan.h"
#include "Feature.h"
#include "HeldOut.h"
#include "HeldOutReport.h"
#include "Inventory.h"
#include "ModelReader.h"
#include "ModelWriters.h"
#include "Recordings.h"
#include "Resource.h"
#include "TempFile.h"
#include "Trainer.h"
#include "Workers.h"

namespace {

// espeak-ng's recordings: syllables said one by one, phrases with commas and
// without pauses. Phrases without pauses are the hardest heard, and each
// rate and condition needs many of them.
constexpr int kEspeakTrainingUtterances = 2400;
constexpr int kEspeakCommaUtterances = 1500;
constexpr int kEspeakConnectedUtterances = 3000;
constexpr int kFestivalOrders = 2;      // passes over the syllables per voice and stretch
constexpr int kFestivalRenderings = 3;  // recordings made of each festival utterance
constexpr int kFestivalPhraseRenderings = 2;
constexpr int kSilenceUtterances = 160;  // noise or digital silence alone
constexpr size_t kAcousticsCopies = 2;   // of every recording, under drawn acoustics
constexpr int kSmallCorpusEvery = 100;   // --small keeps one recording in this many
// Played faster or slower by up to this much: festival has few voices, and
// its recordings, sped up or slowed down, stand in for other speakers.
constexpr double kEspeakSpeedRange = 0.09;
constexpr double kFestivalSpeedRange = 0.16;
constexpr Style kPhraseStyles[] = {Style::kCommas, Style::kConnected};

std::string Absolute(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

bool Fail(const std::string& message) {
    fprintf(stderr, "pv_syllable_trainer: %s\n", message.c_str());
    return false;
}

// The model set's files, by the configuration's names.
ConfigPaths SetPaths(const std::string& set) {
    return {set + "/Model", set + "/Syllable.lex", set + "/Syllable.tree", set + "/Noise.wav"};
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

// The model set's own form.
bool WriteSetModel(const std::string& folder, const ModelSet& model) {
    return WriteModelFolder(folder, model, ModelForm::kWisBinary, false, true);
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

// An espeak-ng recording of the training: any voice, variant and rate.
Recording EspeakTraining(Choice& choice, uint32_t orderSeed, Style style) {
    Recording r;
    r.spec.family = Family::kEspeak;
    r.spec.style = style;
    // Breathy voices leave breath and the murmur of their vowels in their
    // pauses, and the Klatt voices start a syllable said alone on a long
    // murmur: a quarter of the recordings are each's.
    const uint32_t kind = choice.Next() % 4;
    const char* variant = kind == 0   ? kTrainingBreathyVariants[choice.Next() % std::size(kTrainingBreathyVariants)]
                          : kind == 1 ? kTrainingKlattVariants[choice.Next() % std::size(kTrainingKlattVariants)]
                                      : kTrainingVariants[choice.Next() % std::size(kTrainingVariants)];
    r.spec.voice = std::string(kEspeakVoices[choice.Next() % 2]) + (*variant ? "+" : "") + variant;
    r.spec.rate = kTrainingRates[choice.Next() % std::size(kTrainingRates)];
    std::vector<std::vector<int>> orders = Orders(orderSeed);
    r.spec.syllables = orders[choice.Next() % orders.size()];
    r.spec.sentences = style == Style::kIsolated && choice.Next() % 2 == 0;
    r.spec.conditions = TrainingConditions(choice, r.spec.syllables.size(), kEspeakSpeedRange, style);
    return r;
}

// The training corpus's vectors, labelled, made in worker processes.
bool TrainingData(const std::vector<Recording>& recordings, const std::string& config, const std::string& work,
                  std::vector<TrainingUtterance>& data) {
    const auto makeWork = [&]() -> ItemWork {
        PrepareBabble();
        auto feature = std::make_shared<Feature>(new Resource(config.c_str()), true);
        // The recognizer's endpoint settings, so the vectors are those of a run.
        feature->SetStartCondition(0, 1.01f);
        feature->SetEndCondition(1000, 1.02f);
        feature->SetInitialFrames(50);
        return [&recordings, &work, feature](size_t i, std::string& out, std::string& error) {
            Utterance u;
            FeatureFrames frames;
            if (!Make(recordings[i], work, u, error)) return false;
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

// Trains on the corpus (every keepEvery-th recording of it) and writes the
// model set into set.
bool Train(const std::string& set, const std::string& work, int keepEvery, ModelSet& model) {
    const std::vector<Syllable> syllables = Syllables();
    const std::string config = set + "/Phonalyze.cfg";
    const ConfigPaths paths = SetPaths(set);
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
    std::vector<FestivalBatch> festival;
    AddFestivalSpecs(festival, kTrainingFestival, std::size(kTrainingFestival), kTrainingStretches,
                     std::size(kTrainingStretches), kFestivalOrders, 300, Style::kIsolated, keepEvery);
    for (Style style : kPhraseStyles) {
        AddFestivalSpecs(festival, kTrainingFestival, std::size(kTrainingFestival), kTrainingStretches,
                         std::size(kTrainingStretches), 1, 500 + 100 * uint32_t(style), style, keepEvery);
    }
    std::vector<NativeSpeech> festivalSpeech;
    std::vector<UtteranceSpec> festivalSpecs;
    if (!SpeakFestival(festival, work, festivalSpeech, festivalSpecs)) return false;

    // The training recordings: espeak-ng, festival, silence and noise.
    std::vector<Recording> recordings;
    Choice choice(77);
    uint32_t orderSeed = 100;
    for (int i = 0; i < kEspeakTrainingUtterances / keepEvery; ++i) {
        recordings.push_back(EspeakTraining(choice, orderSeed++, Style::kIsolated));
    }
    for (Style style : kPhraseStyles) {
        const int count = style == Style::kConnected ? kEspeakConnectedUtterances : kEspeakCommaUtterances;
        for (int i = 0; i < count / keepEvery; ++i) {
            recordings.push_back(EspeakTraining(choice, orderSeed++, style));
        }
    }
    for (size_t i = 0; i < festivalSpecs.size(); ++i) {
        const bool isolated = festivalSpecs[i].style == Style::kIsolated;
        for (int k = 0; k < (isolated ? kFestivalRenderings : kFestivalPhraseRenderings); ++k) {
            Recording r{festivalSpecs[i], &festivalSpeech[i]};
            r.spec.conditions =
                TrainingConditions(choice, r.spec.syllables.size(), kFestivalSpeedRange, r.spec.style);
            recordings.push_back(r);
        }
    }
    for (int i = 0; i < kSilenceUtterances / keepEvery; ++i) recordings.push_back({SilenceSpec(choice), nullptr});
    // And each again, twice, as recorded in a room, through a band limit,
    // with noise or clipped.
    Choice acoustics(78);
    const size_t plain = recordings.size();
    for (size_t i = 0; i < kAcousticsCopies * plain; ++i) {
        Recording copy = recordings[i % plain];
        copy.spec.conditions.acoustics = TrainingAcoustics(acoustics);
        copy.spec.conditions.seed = acoustics.Next();
        recordings.push_back(copy);
    }

    std::vector<TrainingUtterance> data;
    const time_t t0 = time(nullptr);
    if (!TrainingData(recordings, config, work, data)) return false;
    fprintf(stderr, "pv_syllable_trainer: corpus in %ld s\n", long(time(nullptr) - t0));
    size_t frames = 0;
    for (const TrainingUtterance& u : data) frames += u.frames.vectors.size();
    fprintf(stderr, "pv_syllable_trainer: %zu recordings, %zu frames\n", data.size(), frames);
    const time_t t1 = time(nullptr);
    model = TrainModels(data, dimension);
    fprintf(stderr, "pv_syllable_trainer: trained in %ld s\n", long(time(nullptr) - t1));
    return WriteSetModel(paths.acousticModel, model) || Fail("cannot write the model files");
}

// The set's model as the trainer wrote it; false when its files are not
// what the writers make of what was read.
bool ReadSet(const std::string& set, ModelSet& model) {
    std::string error;
    if (!ReadModelFolder(set + "/Model", model, error)) return Fail(error);
    const std::string folder = set + "/Model/";
    const bool same = ReadFileBytes(folder + "Phoneme") == PhonemeFileBytes(model, true) &&
                      ReadFileBytes(folder + "Genone") == GenoneFileBytes(model, ModelForm::kWisBinary, false) &&
                      ReadFileBytes(folder + "State") == StateFileBytes(model, ModelForm::kWisBinary, false) &&
                      ReadFileBytes(folder + "Triphone") == TriphoneFileBytes(model, true);
    return same || Fail(set + "/Model does not read back to its own bytes");
}

// Every file form of the model, each a complete model folder with its
// configuration, and the benchmark's scaled model.
bool WriteForms(const std::string& set, const std::string& work, const ModelSet& model) {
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
        ConfigPaths p = SetPaths(set);
        p.acousticModel = work + "/forms/" + f.name;
        if (!WriteModelFolder(p.acousticModel, model, f.form, f.wig, FormIsBinary(f.form)) ||
            !WriteWholeFile(p.acousticModel + ".cfg", ConfigFileBytes(p))) {
            return Fail("cannot write the model forms");
        }
    }
    ConfigPaths scaled = SetPaths(set);
    scaled.acousticModel = work + "/Scaled256";
    if (!WriteSetModel(scaled.acousticModel, ScaleCodebooks(model, 256)) ||
        !WriteWholeFile(scaled.acousticModel + ".cfg", ConfigFileBytes(scaled))) {
        return Fail("cannot write the scaled model");
    }
    return true;
}

int Usage(const char* program) {
    fprintf(stderr,
            "usage: %s train [--small] <model set folder> <work folder>\n"
            "       %s heldout <model set folder> <work folder>\n",
            program, program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || (args[0] != "train" && args[0] != "heldout")) return Usage(argv[0]);
    const bool train = args[0] == "train";
    const bool small = train && args.size() > 1 && args[1] == "--small";
    if (args.size() != (small ? 4u : 3u)) return Usage(argv[0]);
    const int keepEvery = small ? kSmallCorpusEvery : 1;
    if (!MakeFolder(args[args.size() - 2]) || !MakeFolder(args.back())) return Fail("cannot create the folders"), 1;
    const std::string set = Absolute(args[args.size() - 2]), work = Absolute(args.back());
    if (chdir(work.c_str()) != 0) return Fail("cannot enter " + work), 1;
    ModelSet model;
    const bool ok = (train ? Train(set, work, keepEvery, model) : ReadSet(set, model)) &&
                    WriteForms(set, work, model) && WriteHeldOutSpeech(work, keepEvery) &&
                    (!train || ReportHeldOut(set, work));
    return ok ? 0 : 1;
}
