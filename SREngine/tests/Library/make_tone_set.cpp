// Writes the tone recognizer's files for the library's tests and clients.
//
//   make_tone_set <folder> set <variant>    model set, lexicons and "config"
//   make_tone_set <folder> wave <name> <pattern> [repeat]
//
// Variants: good, stream-dimension (genone 0 one value short), no-B-triphone,
// no-triphones, tree-cut-short, tree-word-count (one word more than the
// lexicon), tree-trailing-bytes (more than its header announces),
// tree-deep-chain (a chain of A nodes as deep as 16-bit node numbers go),
// tree-shared-paths (40 nodes, each with two links to the next) and
// tree-cycle (a chain whose last node links back to its first), noise-comp
// (noise compensation on, the models measured under it).
//
// A pattern is counts of frames: "10-10A10B" is ten frames of noise, ten of
// tone A, ten of tone B ("." digital silence); the two frames the wait for
// speech takes come first by themselves, of the pattern's first kind.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "ToneFixture.h"

namespace {

std::string Expand(const char* pattern) {
    std::string frames;
    while (*pattern) {
        char* end = nullptr;
        const long n = strtol(pattern, &end, 10);
        if (end == pattern || *end == '\0') return "";
        frames.append(static_cast<size_t>(n), *end);
        pattern = end + 1;
    }
    return frames;
}

int WriteSet(const std::string& folder, const std::string& variant) {
    static const std::set<std::string> kVariants = {
        "good", "stream-dimension", "no-B-triphone", "no-triphones", "tree-cut-short",
        "tree-word-count", "tree-trailing-bytes", "tree-deep-chain", "tree-shared-paths",
        "tree-cycle", "noise-comp"};
    if (kVariants.count(variant) == 0) {
        return 2;
    }
    // Compensation from a noise wave, redone at every run from its recording.
    const std::string noiseComp = variant == "noise-comp" ? folder + "/noise.wav" : "NOTHING";
    if (variant == "noise-comp" && !tone::WriteWave(noiseComp, tone::Samples(std::string(50, '-')))) {
        return 1;
    }
    tone::ModelSet m = tone::Estimated(folder, noiseComp);
    std::vector<tone::Word> words = tone::DefaultWords();
    if (variant == "stream-dimension") {
        m.model.genones[0].gaussians[0].mean.pop_back();
        m.model.genones[0].gaussians[0].var.pop_back();
    } else if (variant == "no-B-triphone") {
        m.triphones = "NumTriphone 2\nTriphone A(*,*)\nStates 0 0\nTriphone SIL(*,*)\nStates 2\n";
    } else if (variant == "no-triphones") {
        m.triphones = "NumTriphone 0\n";
    } else if (variant == "tree-word-count") {
        words.push_back({"ba", {tone::kB, tone::kA}});
    }
    std::string tree = tone::TreeLexiconBytes(words);
    if (variant == "tree-cut-short") {
        tree.resize(tree.size() - 2);
    } else if (variant == "tree-trailing-bytes") {
        tree += "written by a later tool";
    } else if (variant == "tree-deep-chain") {
        tree = tone::TreeLexiconBytes(tone::WithChain(65536, 1));
    } else if (variant == "tree-shared-paths") {
        tree = tone::TreeLexiconBytes(tone::WithChain(41, 2));
    } else if (variant == "tree-cycle") {
        tree = tone::TreeLexiconBytes(tone::WithChain(65535, 1, 1));
    }
    tone::WriteModelSet(folder, m);
    tone::WriteFile(folder + "/TreeLexicon", tree);
    tone::WriteFile(folder + "/config", tone::Config(folder, "", noiseComp));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && strcmp(argv[2], "set") == 0) {
        return WriteSet(argv[1], argv[3]);
    }
    if (argc >= 5 && strcmp(argv[2], "wave") == 0) {
        const std::string once = Expand(argv[4]);
        const int repeat = argc >= 6 ? atoi(argv[5]) : 1;
        std::string frames(tone::kLeadFrames, once.empty() ? '-' : once[0]);
        for (int k = 0; k < repeat; ++k) frames += once;
        if (once.empty()) return 2;
        return tone::WriteWave(std::string(argv[1]) + "/" + argv[3], tone::Samples(frames)) ? 0 : 1;
    }
    fprintf(stderr, "usage: make_tone_set <folder> set <variant> | wave <name> <pattern> [repeat]\n");
    return 2;
}
