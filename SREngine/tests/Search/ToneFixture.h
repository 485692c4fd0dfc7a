// A recognizer set-up that waves made here can be decoded with: two tones as
// the phones "A" and "B", low noise as the silence "SIL", each frame one class
// alone (window = shift), and a model set estimated from the front end's
// vectors of each class. Syllables: 0 "a" (A), 1 "b" (B), 2 "bb" (B, a
// homophone listed after "b").
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Acoustic/AcousticModelWriter.h"
#include "Feature.h"
#include "Resource.h"
#include "WaveFile.h"

namespace tone {

constexpr int kRate = 16000;
constexpr int kFrame = 160;  // samples per frame, window and shift alike
constexpr int kDimension = 12;
// Search frame 0 is the third frame of a wave: the wait for speech takes two.
constexpr int kLeadFrames = 2;

// noiseComp: "NOTHING", or a noise wave whose compensation each run redoes
// from its own recording.
inline std::string FrontEndConfig(const std::string& noiseComp = "NOTHING") {
    return "Resource WaveAudio\nSampleRate 16000\nBitsPerSample 16\n"
           "Resource SigProc\nWindowSize 160\nWindowShift 160\nNumMelFilter 24\nNumCpestrum 13\n"
           "Resource Feature\nFeature MFCC\nDimension 12\nNoiseComp " + noiseComp + "\n";
}

// A whole configuration over a model folder; extra lines go to TreeSearch.
inline std::string Config(const std::string& folder, const std::string& search = "",
                          const std::string& noiseComp = "NOTHING") {
    return FrontEndConfig(noiseComp) + "Resource Recognizer\nAcousticModel " + folder +
           "\nLexicon " + folder + "/Lexicon\nTreeLexicon " + folder + "/TreeLexicon\n" +
           "Resource TreeSearch\n" + search;
}

// One character per frame: 'A' and 'B' tones (periods that divide a frame),
// '-' noise, '.' digital silence. The tones carry a little noise too, so that
// no value is constant.
inline std::vector<int16_t> Samples(const std::string& pattern, uint32_t seed = 7) {
    std::vector<int16_t> s;
    s.reserve(pattern.size() * kFrame);
    uint32_t noise = seed;
    for (char c : pattern) {
        for (int i = 0; i < kFrame; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const double n = double(int(noise >> 23) - 256);  // -256 .. 255
            double v = c == '.' ? 0.0 : n;
            if (c == 'A') v = 9000 * std::sin(2 * M_PI * i / 32.0) + n / 4;  // 500 Hz
            if (c == 'B') v = 9000 * std::sin(2 * M_PI * i / 8.0) + n / 4;   // 2000 Hz
            s.push_back(static_cast<int16_t>(v));
        }
    }
    return s;
}

inline bool WriteWave(const std::string& path, const std::vector<int16_t>& samples) {
    WaveFile wave;
    if (wave.Create(path.c_str(), MakePcmFormat(1, 16, kRate)) != 0) return false;
    if (!samples.empty() && wave.Write(samples.data(), uint32_t(samples.size() * 2)) != 0) {
        return false;
    }
    return wave.Close() == 0;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    if (FILE* f = fopen(path.c_str(), "wb")) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
}

// The front end's vectors of a wave, as a run computes them; the current
// folder takes its temporary wave.
inline std::vector<std::vector<float>> Vectors(const std::string& folder, const std::string& pattern,
                                               const std::string& noiseComp = "NOTHING") {
    WriteFile(folder + "/frontend.cfg", FrontEndConfig(noiseComp));
    const std::string wave = folder + "/class.wav";
    WriteWave(wave, Samples(pattern, 99));
    Feature feature(new Resource((folder + "/frontend.cfg").c_str()), true);
    feature.SetStartCondition(0, 1.01f);
    feature.SetEndCondition(1000, 1.02f);
    feature.SetInitialFrames(50);
    std::vector<std::vector<float>> out;
    if (feature.InitResult() != 0 || feature.ComputeCepMean(wave.c_str()) != 0 ||
        feature.LoadWaveFile(wave.c_str()) != 0) {
        return out;
    }
    std::vector<float> v(kDimension);
    int position = 0;
    // The wait for speech, as a run does it: the vector that ends it is dropped.
    for (int k = 0; k < 100 && feature.GetFeatureVector(0, v.data(), &position) == -1; ++k) {
    }
    while (feature.GetFeatureVector(0, v.data(), &position) == 0) out.push_back(v);
    feature.DeleteTempWave();
    remove(wave.c_str());
    return out;
}

inline TestGaussian Estimate(const std::vector<std::vector<float>>& vectors) {
    TestGaussian g;
    g.mean.assign(kDimension, 0.0f);
    g.var.assign(kDimension, 0.0f);
    for (int d = 0; d < kDimension; ++d) {
        double sum = 0, squares = 0;
        for (const auto& v : vectors) {
            sum += v[d];
            squares += double(v[d]) * v[d];
        }
        const double mean = sum / double(vectors.size());
        const double var = squares / double(vectors.size()) - mean * mean;
        g.mean[d] = float(mean);
        g.var[d] = float(var > 0.05 ? var : 0.05);
    }
    return g;
}

// Phones sorted: A 0, B 1, SIL 2.
enum Phone : uint16_t { kA = 0, kB = 1, kSil = 2 };

struct Word {
    std::string spelling;
    std::vector<uint16_t> phones;
};

inline std::vector<Word> DefaultWords() { return {{"a", {kA}}, {"b", {kB}}, {"bb", {kB}}}; }

// A tree lexicon's arrays as its binary file holds them (each link array and
// the word ids written with one spare entry more).
struct TreeArrays {
    int32_t words = 0;
    std::vector<uint16_t> internalRanges{0}, leafRanges{0}, wordRanges{0}, wordIds;
    std::vector<std::pair<uint16_t, uint16_t>> internalLinks, leafLinks;  // phone, node
};

inline std::string TreeLexiconBytes(TreeArrays t) {
    ModelBytes out;
    for (int32_t v : {0, t.words, int32_t(t.wordIds.size()), int32_t(t.internalLinks.size()),
                      int32_t(t.leafLinks.size()), int32_t(t.internalRanges.size() - 1),
                      int32_t(t.wordRanges.size() - 1)}) {
        out.Put(v);
    }
    t.internalLinks.push_back({0, 0});
    t.leafLinks.push_back({0, 0});
    t.wordIds.push_back(0);
    for (uint16_t v : t.internalRanges) out.Put(v);
    for (uint16_t v : t.leafRanges) out.Put(v);
    for (const auto& l : t.internalLinks) { out.Put(l.first); out.Put(l.second); }
    for (const auto& l : t.leafLinks) { out.Put(l.first); out.Put(l.second); }
    for (uint16_t v : t.wordRanges) out.Put(v);
    for (uint16_t v : t.wordIds) out.Put(v);
    return out.bytes;
}

// The prefix tree of the pronunciations.
inline TreeArrays PrefixTree(const std::vector<Word>& words) {
    struct Internal {
        std::vector<std::pair<uint16_t, uint16_t>> internal, leaves;  // phone, node
    };
    std::vector<Internal> nodes(1);
    std::vector<std::vector<uint16_t>> leafWords;
    std::map<std::pair<int, uint16_t>, uint16_t> internalOf, leafOf;
    for (size_t w = 0; w < words.size(); ++w) {
        int node = 0;
        const auto& p = words[w].phones;
        for (size_t i = 0; i + 1 < p.size(); ++i) {
            auto key = std::make_pair(node, p[i]);
            if (!internalOf.count(key)) {
                internalOf[key] = uint16_t(nodes.size());
                nodes[node].internal.push_back({p[i], uint16_t(nodes.size())});
                nodes.push_back({});
            }
            node = internalOf[key];
        }
        auto key = std::make_pair(node, p.back());
        if (!leafOf.count(key)) {
            leafOf[key] = uint16_t(leafWords.size());
            nodes[node].leaves.push_back({p.back(), uint16_t(leafWords.size())});
            leafWords.push_back({});
        }
        leafWords[leafOf[key]].push_back(uint16_t(w));
    }
    TreeArrays t;
    t.words = int32_t(words.size());
    for (const Internal& n : nodes) {
        t.internalLinks.insert(t.internalLinks.end(), n.internal.begin(), n.internal.end());
        t.leafLinks.insert(t.leafLinks.end(), n.leaves.begin(), n.leaves.end());
        t.internalRanges.push_back(uint16_t(t.internalLinks.size()));
        t.leafRanges.push_back(uint16_t(t.leafLinks.size()));
    }
    for (const auto& ids : leafWords) {
        t.wordIds.insert(t.wordIds.end(), ids.begin(), ids.end());
        t.wordRanges.push_back(uint16_t(t.wordIds.size()));
    }
    return t;
}

inline std::string TreeLexiconBytes(const std::vector<Word>& words) {
    return TreeLexiconBytes(PrefixTree(words));
}

// The default words' tree with a chain of A nodes below the root besides:
// nodes 1 .. nodes - 1, each with linksToNext links to the next, the last one
// leading to a leaf that lists "a" again, or with a link back to node backTo.
inline TreeArrays WithChain(int nodes, int linksToNext, int backTo = -1) {
    TreeArrays t = PrefixTree(DefaultWords());  // the root alone, with two leaves
    t.internalLinks = {{kA, 1}};
    t.internalRanges = {0, 1};
    t.leafRanges = {0, uint16_t(t.leafLinks.size())};
    const uint16_t leaf = uint16_t(t.wordRanges.size() - 1);
    for (int k = 1; k < nodes; ++k) {
        if (k + 1 < nodes) {
            t.internalLinks.insert(t.internalLinks.end(), size_t(linksToNext), {kA, uint16_t(k + 1)});
        } else if (backTo >= 0) {
            t.internalLinks.push_back({kA, uint16_t(backTo)});
        }
        t.internalRanges.push_back(uint16_t(t.internalLinks.size()));
        if (k + 1 == nodes && backTo < 0) t.leafLinks.push_back({kA, leaf});
        t.leafRanges.push_back(uint16_t(t.leafLinks.size()));
    }
    if (backTo < 0) {
        t.wordIds.push_back(0);
        t.wordRanges.push_back(uint16_t(t.wordIds.size()));
    }
    return t;
}

struct ModelSet {
    TestModel model;  // genones and states 0 A, 1 B, 2 SIL
    std::string triphones;
};

// Two states for each tone, one for silence, all from the estimated classes.
// Without compensation each class is measured in a wave of its own. With it
// every run subtracts means of its own recording, so the classes are measured
// inside one recording that mixes them as the tests' waves do; digital
// silence counts as silence.
inline ModelSet Estimated(const std::string& folder, const std::string& noiseComp = "NOTHING") {
    std::map<char, std::vector<std::vector<float>>> byClass;
    if (noiseComp == "NOTHING") {
        for (char c : {'A', 'B', '-'}) byClass[c] = Vectors(folder, std::string(80, c));
    } else {
        std::string pattern = std::string(100, '.');
        for (int k = 0; k < 4; ++k) pattern += "----------AAAAAAAAAA----------BBBBBBBBBB";
        pattern += "----------";
        const std::vector<std::vector<float>> vectors = Vectors(folder, pattern, noiseComp);
        for (size_t k = 0; k < vectors.size() && k + kLeadFrames < pattern.size(); ++k) {
            const char c = pattern[k + kLeadFrames];
            byClass[c == '.' ? '-' : c].push_back(vectors[k]);
        }
    }
    ModelSet m;
    for (char c : {'A', 'B', '-'}) {
        TestGenone g;
        g.gaussians = {Estimate(byClass[c])};
        m.model.genones.push_back(g);
        TestState s;
        s.streams = {{kDimension, 1.0f, int(m.model.genones.size()) - 1, {1.0f}}};
        m.model.states.push_back(s);
    }
    m.triphones = "NumTriphone 3\nTriphone A(*,*)\nStates 0 0\nTriphone B(*,*)\nStates 1 1\n"
                  "Triphone SIL(*,*)\nStates 2\n";
    return m;
}

inline void WriteModelSet(const std::string& folder, const ModelSet& m,
                          const std::vector<Word>& words = DefaultWords()) {
    WriteFile(folder + "/Phoneme", "SIL\nA\nB\n");
    WriteFile(folder + "/Genone", GenoneFile(m.model, TestForm::kPlainText, false));
    WriteFile(folder + "/State", StateFile(m.model, TestForm::kPlainText, false));
    WriteFile(folder + "/Triphone", m.triphones);
    std::string lexicon;
    for (const Word& w : words) {
        lexicon += w.spelling + " ";
        for (size_t i = 0; i < w.phones.size(); ++i) {
            lexicon += std::string(i ? "_" : "") + (w.phones[i] == kA ? "A" : w.phones[i] == kB ? "B" : "SIL");
        }
        lexicon += "\n";
    }
    WriteFile(folder + "/Lexicon", lexicon);
    WriteFile(folder + "/TreeLexicon", TreeLexiconBytes(words));
}

}  // namespace tone
