// Trains the syllable recognizer's model set on espeak-ng speech and writes
// every file its initialisation reads.
//
//   pv_syllable_trainer <model set folder> <work folder>
//
// The model set folder receives the configuration "Phonalyze.cfg" (absolute
// paths), the noise wave, the lexicons and the model files. The work folder
// (also the current folder while it runs: the front end keeps its temporary
// waves there) receives the model in every file form, held-out speech with
// the synthesiser's syllable times, and a scaled model for the benchmark.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Corpus.h"
#include "Feature.h"
#include "Inventory.h"
#include "ModelWriters.h"
#include "Resource.h"
#include "TempFile.h"
#include "Trainer.h"

namespace {

struct Voice {
    const char* name;
    std::vector<int> rates;
};

// Training voices and speeds; the held-out speech uses other speeds of the
// same voices and variants never trained.
const Voice kTrainingVoices[] = {
    {"es", {120, 175, 240}},
    {"es-419", {120, 175, 240}},
    {"es+f2", {150}},
    {"es-419+f3", {190}},
    {"es+f5", {130}},
    {"es-419+m3", {150}},
    {"es+m2", {190}},
    {"es-419+m6", {130}},
};
const Voice kHeldOutVoices[] = {
    {"es", {145, 210}},
    {"es-419", {145, 210}},
    {"es+m5", {160}},
    {"es-419+f1", {160}},
};
constexpr int kSyllablesPerUtterance = 9;

// A fixed shuffle of the syllable ids, cut into utterances.
std::vector<std::vector<int>> Orders(uint32_t seed) {
    std::vector<int> ids(kNumSyllables);
    for (int i = 0; i < kNumSyllables; ++i) ids[size_t(i)] = i;
    uint32_t x = seed;
    for (int i = kNumSyllables - 1; i > 0; --i) {
        x = x * 1664525u + 1013904223u;
        std::swap(ids[size_t(i)], ids[(x >> 8) % uint32_t(i + 1)]);
    }
    std::vector<std::vector<int>> out;
    for (int i = 0; i < kNumSyllables; i += kSyllablesPerUtterance) {
        out.emplace_back(ids.begin() + i, ids.begin() + std::min(i + kSyllablesPerUtterance, kNumSyllables));
    }
    return out;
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

// Syllable times of a held-out wave: "<id> <first sample> <end sample>" lines.
std::string TimesText(const Utterance& u) {
    std::string out = u.spec.voice + " " + std::to_string(u.spec.wordsPerMinute) + "\n";
    size_t k = 1;
    for (int id : u.spec.syllables) {
        out += std::to_string(id) + " " + std::to_string(u.phones[k].start) + " " +
               std::to_string(u.phones[k + 1].end) + "\n";
        k += 3;
    }
    return out;
}

bool Run(const std::string& setFolder, const std::string& workFolder) {
    if (!MakeFolder(setFolder) || !MakeFolder(workFolder)) return Fail("cannot create the output folders");
    const std::string set = Absolute(setFolder), work = Absolute(workFolder);
    if (chdir(work.c_str()) != 0) return Fail("cannot enter " + work);

    const std::vector<Syllable> syllables = Syllables();
    ConfigPaths paths{set + "/Model", set + "/Syllable.lex", set + "/Syllable.tree", set + "/Noise.wav"};
    if (!WriteWholeFile(paths.lexicon, LexiconFileBytes(syllables)) ||
        !WriteWholeFile(paths.treeLexicon, TreeLexiconFileBytes(syllables)) ||
        !WriteWave(paths.noiseComp, NoiseFloor(kSampleRate, 1)) ||
        !WriteWholeFile(set + "/Phonalyze.cfg", ConfigFileBytes(paths))) {
        return Fail("cannot write the model set's files");
    }

    Feature feature(new Resource((set + "/Phonalyze.cfg").c_str()), true);
    if (feature.InitResult() != 0) return Fail("the front end refused the configuration");
    // The recognizer's endpoint settings, so the vectors are those of a run.
    feature.SetStartCondition(0, 1.01f);
    feature.SetEndCondition(1000, 1.02f);
    feature.SetInitialFrames(50);

    std::vector<TrainingUtterance> data;
    int seed = 100;
    for (const Voice& voice : kTrainingVoices) {
        for (int rate : voice.rates) {
            for (const std::vector<int>& order : Orders(uint32_t(seed))) {
                Utterance u;
                std::string error;
                FeatureFrames frames;
                if (!MakeUtterance({voice.name, rate, order}, work, seed++, u, error)) return Fail(error);
                if (!Features(feature, u, work, frames)) return Fail("no features from a training wave");
                data.push_back(LabelFrames(u, std::move(frames), kWindowSize, kWindowShift));
            }
        }
    }
    const ModelSet model = TrainModels(data, feature.TotalDimension());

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

    // Held-out speech: every syllable once per voice and speed.
    if (!MakeFolder(work + "/heldout")) return Fail("cannot create the held-out folder");
    int index = 0;
    for (const Voice& voice : kHeldOutVoices) {
        for (int rate : voice.rates) {
            for (const std::vector<int>& order : Orders(uint32_t(7000 + index))) {
                Utterance u;
                std::string error;
                if (!MakeUtterance({voice.name, rate, order}, work, 5000 + index, u, error)) return Fail(error);
                char number[16];
                snprintf(number, sizeof number, "%02d", index++);
                const std::string base = work + "/heldout/" + number;
                if (!WriteWave(base + ".wav", u.samples) || !WriteWholeFile(base + ".txt", TimesText(u))) {
                    return Fail("cannot write the held-out speech");
                }
            }
        }
    }
    // About ten seconds of held-out speech for the benchmark.
    std::vector<int> longOrder;
    for (const std::vector<int>& order : Orders(4242)) longOrder.insert(longOrder.end(), order.begin(), order.end());
    longOrder.resize(22);
    Utterance bench;
    std::string error;
    if (!MakeUtterance({"es", 160, longOrder}, work, 4242, bench, error)) return Fail(error);
    if (!WriteWave(work + "/Bench.wav", bench.samples) || !WriteWholeFile(work + "/Bench.txt", TimesText(bench))) {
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
