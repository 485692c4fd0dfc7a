// The held-out speech the trainer writes (work/heldout/NNN.wav with its
// NNN.txt: "<family> <voice> <rate> <style> <condition>", then "<id> <first
// sample> <end sample>" per syllable), recognised through the library's C exports, and
// scored as a speech recognizer is: the syllable error rate is
// substitutions + deletions + insertions over the reference syllables, from
// the alignment of least edits.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Phonalyze.h"

namespace heldout {

constexpr int kShift = 160;  // samples a frame
constexpr int kRestartFrames = 20;  // the search's silence restart comes after this many frames

struct Spoken {
    int id, start, end;  // stored frames
    int firstSample;
};

// A sample position as a stored frame: front-end frame k starts at sample
// k x shift, and the wait for speech puts stored frame f at front-end f + 1.
inline int StoredFrame(int sample) { return sample / kShift - 1; }

struct Recording {
    std::string wave;
    std::string family;  // "espeak-ng" or "festival"
    std::string voice;   // "es+m5", "czech_ph"
    std::string rate;
    std::string style;   // "isolated", "commas" or "connected"
    std::string condition;  // "clean", "white20", "room50", ...
    std::vector<Spoken> syllables;
    double seconds = 0;
};

// The recordings numbered in names ("000", "001", ...) of folder.
inline std::vector<Recording> Load(const std::string& folder, const std::vector<std::string>& names) {
    std::vector<Recording> out;
    for (const std::string& name : names) {
        std::ifstream times(folder + "/" + name + ".txt");
        if (!times) continue;
        Recording r;
        r.wave = folder + "/" + name + ".wav";
        times >> r.family >> r.voice >> r.rate >> r.style >> r.condition;
        int id, start, end;
        while (times >> id >> start >> end) r.syllables.push_back({id, StoredFrame(start), StoredFrame(end - 1), start});
        std::ifstream wave(r.wave, std::ios::binary | std::ios::ate);
        r.seconds = double(std::max<std::streamoff>(0, wave.tellg() - std::streamoff(44))) / 2.0 / 16000.0;
        out.push_back(r);
    }
    return out;
}

// Every recording of the folder, numbered from 000 on, or those listed in
// its small.txt.
inline std::vector<Recording> LoadAll(const std::string& folder) {
    std::vector<std::string> names;
    for (int i = 0;; ++i) {
        char name[16];
        snprintf(name, sizeof name, "%03d", i);
        if (!std::ifstream(folder + "/" + name + ".txt")) break;
        names.push_back(name);
    }
    return Load(folder, names);
}

inline std::vector<Recording> LoadSmall(const std::string& folder) {
    std::ifstream list(folder + "/small.txt");
    std::vector<std::string> names;
    for (std::string name; list >> name;) names.push_back(name);
    return Load(folder, names);
}

struct Score {
    int syllables = 0, substitutions = 0, deletions = 0, insertions = 0;
    // Summed distance of matched syllables' starts and ends. A syllable after
    // a pause longer than kRestartFrames starts, by the search's rule, after
    // its last silence restart, anywhere in the pause: only its end counts.
    int boundaryFrames = 0, boundaries = 0;
    int exact = 0, recordings = 0;
    int Errors() const { return substitutions + deletions + insertions; }
    double ErrorRate() const { return syllables > 0 ? double(Errors()) / syllables : 0.0; }
    void Add(const Score& o) {
        syllables += o.syllables;
        substitutions += o.substitutions;
        deletions += o.deletions;
        insertions += o.insertions;
        boundaryFrames += o.boundaryFrames;
        boundaries += o.boundaries;
        exact += o.exact;
        recordings += o.recordings;
    }
};

// The alignment of least edits between the reference and what was heard.
inline Score Compare(const std::vector<Spoken>& reference, const std::vector<SyllableResult>& heard) {
    const size_t n = reference.size(), m = heard.size();
    std::vector<std::vector<int>> cost(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = 0; i <= n; ++i) cost[i][0] = int(i);
    for (size_t j = 0; j <= m; ++j) cost[0][j] = int(j);
    for (size_t i = 1; i <= n; ++i) {
        for (size_t j = 1; j <= m; ++j) {
            const int same = reference[i - 1].id == heard[j - 1].syllableId ? 0 : 1;
            cost[i][j] = std::min({cost[i - 1][j - 1] + same, cost[i - 1][j] + 1, cost[i][j - 1] + 1});
        }
    }
    Score s;
    s.syllables = int(n);
    s.recordings = 1;
    s.exact = cost[n][m] == 0 ? 1 : 0;
    for (size_t i = n, j = m; i > 0 || j > 0;) {
        if (i > 0 && j > 0 &&
            cost[i][j] == cost[i - 1][j - 1] + (reference[i - 1].id == heard[j - 1].syllableId ? 0 : 1)) {
            if (reference[i - 1].id != heard[j - 1].syllableId) {
                ++s.substitutions;
            } else {
                const int pause = reference[i - 1].start - (i > 1 ? reference[i - 2].end + 1 : 0);
                if (pause <= kRestartFrames) {
                    s.boundaryFrames += std::abs(heard[j - 1].startFrame - reference[i - 1].start);
                    s.boundaries += 1;
                }
                s.boundaryFrames += std::abs(heard[j - 1].endFrame - reference[i - 1].end);
                s.boundaries += 1;
            }
            --i;
            --j;
        } else if (i > 0 && cost[i][j] == cost[i - 1][j] + 1) {
            ++s.deletions;
            --i;
        } else {
            ++s.insertions;
            --j;
        }
    }
    return s;
}

// What the library hears in a wave: its records, none when it heard nothing.
inline std::vector<SyllableResult> Hear(const std::string& wave) {
    const int n = VREPhonalyze(wave.c_str());
    if (n <= 0) return {};
    std::vector<SyllableResult> r(static_cast<size_t>(n));
    r.resize(size_t(VREGetResult(r.data(), n)));
    return r;
}

}  // namespace heldout
