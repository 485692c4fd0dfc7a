#include "Festival.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>

#include "Inventory.h"
#include "ModelWriters.h"
#include "Spawn.h"

namespace {

uint32_t Le32(const std::string& b, size_t at) {
    uint32_t v;
    memcpy(&v, b.data() + at, 4);
    return v;
}

uint16_t Le16(const std::string& b, size_t at) {
    uint16_t v;
    memcpy(&v, b.data() + at, 2);
    return v;
}

// Festival's RIFF output: 16-bit mono PCM.
bool ReadWave(const std::string& path, FestivalSpeech& out) {
    const std::string b = ReadFileBytes(path);
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return false;
    bool format = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const size_t size = Le32(b, at + 4);
        const size_t body = at + 8;
        if (size > b.size() - body) return false;
        if (id == "fmt " && size >= 16) {
            if (Le16(b, body) != 1 || Le16(b, body + 2) != 1 || Le16(b, body + 14) != 16) return false;
            out.sampleRate = int32_t(Le32(b, body + 4));
            format = true;
        } else if (id == "data" && format) {
            out.samples.resize(size / 2);
            memcpy(out.samples.data(), b.data() + body, out.samples.size() * 2);
            return true;
        }
        at = body + size + (size & 1);
    }
    return false;
}

// xlabel lines after the "#" line: "<end> <colour> <name>".
bool ReadSegments(const std::string& path, FestivalSpeech& out) {
    std::istringstream in(ReadFileBytes(path));
    std::string line;
    while (std::getline(in, line) && line != "#") {
    }
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        FestivalSegment s;
        int colour;
        if (fields >> s.end >> colour >> s.name) out.segments.push_back(s);
    }
    return !out.segments.empty();
}


// English spelling says nothing plainly, so the English voices read words
// whose lexicon entries give the phones: "pvxba" is "b aa". Their vowels are
// the nearest of the voice's phone set ("e" is "ey": the voices have no
// diphone from "eh" into a pause).
const char* const kEnglishVowels[kNumVowels] = {"aa", "ey", "iy", "ow", "uw"};  // in kVowels order

bool ByPhones(const FestivalVoice& voice) { return strcmp(voice.language, "en") == 0; }

size_t IndexIn(const char* letters, char c) { return size_t(strchr(letters, c) - letters); }

// The word a voice reads for a syllable.
std::string Word(const FestivalVoice& voice, const std::string& syllable) {
    if (ByPhones(voice)) return "pvx" + syllable;
    if (strcmp(voice.language, "cs") == 0 && (syllable == "ti" || syllable == "ni")) return {syllable[0], 'y'};
    return syllable;
}

// The script's opening: the voice, and the lexicon entries of its words.
std::string Prelude(const FestivalVoice& voice) {
    std::string out = std::string("(voice_") + voice.name + ")\n";
    // The Czech voices draw their prosody from festival's random numbers,
    // and their first draw of a process takes a hundred more: drawn once
    // here, so that with the seed set for each line a line is said the same
    // whatever the process said before it (a process that dies is followed
    // by one that starts where it ended).
    if (strcmp(voice.language, "cs") == 0) out += "(czech-rand)\n";
    if (!ByPhones(voice)) return out;
    for (const Syllable& s : Syllables()) {
        out += "(lex.add.entry '(\"" + Word(voice, s.spelling) + "\" nil (((" + std::string(1, s.consonant) + " " +
               kEnglishVowels[IndexIn(kVowels, s.vowel)] + ") 1))))\n";
    }
    return out;
}

// A segment's name in our letters.
std::string OurName(const FestivalVoice& voice, const std::string& name) {
    if (!ByPhones(voice)) return name;
    for (int v = 0; v < kNumVowels; ++v) {
        if (name == kEnglishVowels[v]) return std::string(1, kVowels[v]);
    }
    return name;
}

}  // namespace

std::string FestivalText(const FestivalVoice& voice, const std::vector<std::string>& syllables, bool commas) {
    std::string text;
    for (size_t i = 0; i < syllables.size(); ++i) {
        text += Word(voice, syllables[i]) + (i + 1 == syllables.size() ? "." : commas ? ", " : " ");
    }
    return text;
}

bool SpeakWithFestival(const FestivalVoice& voice, const std::string& name, const std::vector<FestivalLine>& lines,
                       const std::string& scratchFolder, std::vector<FestivalSpeech>& out, std::string& error) {
    const std::string base = scratchFolder + "/festival_" + name;
    const auto file = [&base](size_t i) { return base + "_" + std::to_string(i); };
    out.assign(lines.size(), {});
    // festival now and then corrupts its heap and dies in the middle of a
    // script: a new process goes on from the last sentence it finished.
    for (size_t done = 0; done < lines.size();) {
        std::string script = Prelude(voice);
        for (size_t i = done; i < lines.size(); ++i) {
            char stretch[96];
            snprintf(stretch, sizeof stretch, "(srand %u)\n(Parameter.set 'Duration_Stretch %.3f)\n", lines[i].seed,
                     lines[i].stretch);
            script += stretch;
            script += "(set! u (utt.synth (Utterance Text \"" + lines[i].text + "\")))\n(utt.save.segs u \"" +
                      file(i) + ".lab\")\n(utt.save.wave u \"" + file(i) + ".wav\" 'riff)\n";
        }
        const bool finished = WriteScratchFile(base + ".scm", script) && RunProgram({"festival", "-b", base + ".scm"}, base + ".log");
        // A diphone the voice lacks is replaced by another: that syllable is
        // not said as written.
        if (ReadFileBytes(base + ".log").find("using default diphone") != std::string::npos) {
            error = std::string("festival's voice ") + voice.name + " lacks a diphone (see " + base + ".log)";
            return false;
        }
        if (!finished) fprintf(stderr, "pv_syllable_trainer: festival's voice %s died in %s; a new process goes on\n",
                               voice.name, (base + ".scm").c_str());
        size_t next = done;
        while (next < lines.size() && access((file(next) + ".wav").c_str(), F_OK) == 0) ++next;
        if (!finished && next > done) --next;  // the last wave may be cut short
        if (next == done) {
            error = std::string("festival could not speak with voice ") + voice.name + " (see " + base + ".log)";
            return false;
        }
        for (; done < next; ++done) {
            if (!ReadWave(file(done) + ".wav", out[done]) || !ReadSegments(file(done) + ".lab", out[done])) {
                error = std::string("festival gave no speech for \"") + lines[done].text + "\" with voice " + voice.name;
                return false;
            }
            for (FestivalSegment& segment : out[done].segments) segment.name = OurName(voice, segment.name);
            unlink((file(done) + ".wav").c_str());
            unlink((file(done) + ".lab").c_str());
        }
    }
    unlink((base + ".scm").c_str());
    unlink((base + ".log").c_str());
    return true;
}
