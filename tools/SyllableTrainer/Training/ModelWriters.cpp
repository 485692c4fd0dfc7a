/*
 * Turns a ModelSet, the syllable lexicons and the recognizer's settings into file contents in
 * memory, with a few helpers that read and write files. The genone and state files are a pair and
 * must be made with the same form and wig flag. In WIS the genone file holds the shared codebooks
 * and the state file the weights; in WIG each state has its own copy of a codebook with the
 * weights beside it, and state s names genone s. Bytes collects the output field by field, so the
 * order of the calls is the file layout.
 */
#include "ModelWriters.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "FileIo.h"
#include "SafeFileWriter.h"

namespace {

// Appends values at their exact width with no alignment padding. Callers narrow the values
// themselves, so a value too large for its field is cut without notice.
class Bytes {
public:
    std::string out;
    void I32(int32_t v) { Raw(&v, 4); }
    void I16(int16_t v) { Raw(&v, 2); }
    void U16(uint16_t v) { Raw(&v, 2); }
    void U8(uint8_t v) { Raw(&v, 1); }
    void F32(float v) { Raw(&v, 4); }
    void Floats(const std::vector<float>& v) {
        for (float f : v) F32(f);
    }
    // The format is argument 2 for the attribute because the hidden this is argument 1.
    void Text(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        // One call can add at most 511 characters; longer output is cut. The item functions below
        // call Text once per value, so their lines can be any length.
        char line[512];
        va_list args;
        va_start(args, format);
        vsnprintf(line, sizeof line, format, args);
        va_end(args);
        out += line;
    }
    // An item line: the name and its values separated by single blanks.
    void FloatItem(const char* name, const std::vector<float>& values) {
        out += name;
        // Nine significant digits are enough for a float to read back as the same value.
        for (float v : values) Text(" %.9g", double(v));
        out += '\n';
    }
    void IntItem(const char* name, const std::vector<int>& values) {
        out += name;
        for (int v : values) Text(" %d", v);
        out += '\n';
    }

private:
    void Raw(const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }  // little-endian host
};

// Binary forms get exactly 16 bytes, text forms a line or nothing.
void Header(Bytes& b, ModelForm form, bool wig) {
    // A versioned WIG file has flags 0x110 in binary, and its text header ends in 100.
    const int32_t flags = (wig ? 0x100 : 0) | (FormIsBinary(form) ? 0x10 : 0);
    // Zeroed so that the bytes after a short tag are defined.
    char tag[16] = {};
    switch (form) {
        case ModelForm::kVersionedText: b.Text("VREAMVer %x\n", flags); return;
        case ModelForm::kPlainText: return;
        case ModelForm::kWigText: b.out += "WIGTEXT\n"; return;
        case ModelForm::kWigBinary: strcpy(tag, "WIGBINARY"); break;
        case ModelForm::kWisBinary: strcpy(tag, "VREACOUSTICS"); break;
        case ModelForm::kVersionedBinary: {
            const int32_t dataOffset = 16;
            // The tag fills its eight bytes with no closing zero, then the data offset takes bytes
            // 8 to 11 and the flags 12 to 15.
            memcpy(tag, "VREVer01", 8);
            memcpy(tag + 8, &dataOffset, 4);
            memcpy(tag + 12, &flags, 4);
            break;
        }
    }
    // Only the binary forms get here, as the text forms have returned.
    b.out.append(tag, sizeof tag);
}

// One genone as a file stores it: its codebook, and for WIG its weights.
struct GenoneView {
    // Both pointers lead into the ModelSet, which must outlive the view and stay unchanged
    // meanwhile.
    const Codebook* codebook;
    const std::vector<float>* weights;  // WIG only
};

// WIS: the codebooks; WIG: a copy of its codebook for every state.
std::vector<GenoneView> Genones(const ModelSet& model, bool wig) {
    // Ten states over four codebooks give four genones in WIS and ten in WIG, where a genone's
    // index is its state's id.
    std::vector<GenoneView> out;
    if (!wig) {
        for (const Codebook& c : model.codebooks) out.push_back({&c, nullptr});
        return out;
    }
    for (const TrainedState& s : model.states) out.push_back({&model.codebooks[size_t(s.codebook)], &s.weights});
    return out;
}

}  // namespace

bool FormIsBinary(ModelForm form) {
    return form == ModelForm::kVersionedBinary || form == ModelForm::kWigBinary ||
           form == ModelForm::kWisBinary;
}

// Four forms settle the question by themselves; the two versioned ones can hold either kind and
// follow wigVersioned.
bool FormIsWig(ModelForm form, bool wigVersioned) {
    switch (form) {
        case ModelForm::kWigBinary:
        case ModelForm::kWigText: return true;
        case ModelForm::kWisBinary:
        case ModelForm::kPlainText: return false;
        default: return wigVersioned;
    }
}

std::string GenoneFileBytes(const ModelSet& model, ModelForm form, bool wigVersioned) {
    const bool wig = FormIsWig(form, wigVersioned);
    const std::vector<GenoneView> genones = Genones(model, wig);
    Bytes b;
    Header(b, form, wig);
    if (FormIsBinary(form)) {
        b.I32(int32_t(genones.size()));
        for (size_t g = 0; g < genones.size(); ++g) {
            const Codebook& codebook = *genones[g].codebook;
            b.I32(int32_t(g));
            // The field widths limit a model to 255 dimensions and 32767 Gaussians per genone.
            b.U8(uint8_t(model.dimension));
            b.U8(0);
            b.I16(int16_t(codebook.size()));
            // The weights come before the Gaussians, as they do in the text form below.
            if (wig) b.Floats(*genones[g].weights);
            for (const TrainedGaussian& gauss : codebook) {
                b.Floats(gauss.mean);
                b.Floats(gauss.var);
            }
        }
        return b.out;
    }
    // Same fields in the same order as the binary form, with names in front.
    b.Text("NumGenone %d\n", int(genones.size()));
    for (size_t g = 0; g < genones.size(); ++g) {
        const Codebook& codebook = *genones[g].codebook;
        b.Text("GenoneID %d\nDimension %d\nDimStart 0\nNumGaussian %d\n", int(g), model.dimension,
               int(codebook.size()));
        if (wig) b.FloatItem("GaussWeight", *genones[g].weights);
        for (const TrainedGaussian& gauss : codebook) {
            b.FloatItem("Mean", gauss.mean);
            b.FloatItem("Var", gauss.var);
        }
    }
    return b.out;
}

std::string StateFileBytes(const ModelSet& model, ModelForm form, bool wigVersioned) {
    const bool wig = FormIsWig(form, wigVersioned);
    Bytes b;
    Header(b, form, wig);
    if (FormIsBinary(form)) {
        b.I32(int32_t(model.states.size()));
        for (size_t s = 0; s < model.states.size(); ++s) {
            b.I32(int32_t(s));
            b.U8(1);  // one stream over the whole vector
            b.U8(uint8_t(model.dimension));
            b.U8(uint8_t(model.dimension));
            b.F32(1.0f);
            // Must agree with the numbering in Genones: the state's own id in WIG, the shared
            // codebook's in WIS.
            b.I32(wig ? int32_t(s) : model.states[s].codebook);
            // The count is written in both kinds, though in WIG the weights themselves are left to
            // the genone file.
            b.I32(int32_t(model.CodebookOf(int(s)).size()));
            if (!wig) b.Floats(model.states[s].weights);
        }
        return b.out;
    }
    b.Text("NumState %d\n", int(model.states.size()));
    for (size_t s = 0; s < model.states.size(); ++s) {
        b.Text("StateID %d\nNumStream 1\nDimension %d\n", int(s), model.dimension);
        b.IntItem("DimStream", {model.dimension});
        b.FloatItem("StreamWeight", {1.0f});
        b.IntItem("GenoneID", {wig ? int(s) : model.states[s].codebook});
        b.IntItem("NumGaussian", {int(model.CodebookOf(int(s)).size())});
        if (!wig) b.FloatItem("GaussWeight", model.states[s].weights);
    }
    return b.out;
}

std::string PhonemeFileBytes(const ModelSet& model, bool binary) {
    Bytes b;
    if (!binary) {
        // The text form carries no ids, so a phone's id is its line's position.
        for (const PhoneModel& p : model.phones) b.out += p.name + "\n";
        return b.out;
    }
    // The literal is shorter than the array, so the rest is zeros and the header comes to 16
    // bytes.
    char tag[16] = "VREACOUSTICS";
    b.out.append(tag, sizeof tag);
    b.I32(int32_t(model.phones.size()));
    for (const PhoneModel& p : model.phones) {
        b.U8(uint8_t(p.name.size()));
        // The extra byte is the closing zero, which the length before it does not count and
        // ReadPhones insists on.
        b.out.append(p.name.c_str(), p.name.size() + 1);
    }
    return b.out;
}

std::string TriphoneFileBytes(const ModelSet& model, bool binary) {
    // Stands for any neighbour on either side, so each entry applies to its phone in every
    // context. The text form writes it as an asterisk.
    constexpr int kAny = 2047;
    Bytes b;
    if (binary) {
        char tag[16] = "VREACOUSTICS";
        b.out.append(tag, sizeof tag);
        b.I32(int32_t(model.phones.size()));
    } else {
        b.Text("NumTriphone %d\n", int(model.phones.size()));
    }
    for (size_t p = 0; p < model.phones.size(); ++p) {
        const PhoneModel& phone = model.phones[p];
        const std::vector<int>& ids = phone.states;
        if (binary) {
            // Left context, phone, right context: phone 3 is written as 2047, 3, 2047.
            b.I16(kAny);
            b.I16(int16_t(p));
            b.I16(kAny);
            b.I32(int32_t(ids.size()));
            for (int id : ids) b.I32(id);
        } else {
            b.Text("Triphone %s(*,*)\n", phone.name.c_str());
            b.IntItem("States", ids);
        }
    }
    return b.out;
}

std::string LexiconFileBytes(const std::vector<Syllable>& syllables) {
    std::string out;
    for (const Syllable& s : syllables) {
        // Spelling, then the consonant and vowel joined by a hyphen, as in "ka k-a". The chain
        // begins with a string, so a char is appended as a character and not added as a number.
        out += s.spelling + " " + s.consonant + "-" + s.vowel + "\n";
    }
    return out;
}

std::string TreeLexiconFileBytes(const std::vector<Syllable>& syllables) {
    // Internal node 1 + k is the k-th consonant in first-use order; leaf
    // n is syllable n, so a leaf lists exactly its own id.
    std::vector<char> consonants;
    // The map goes by character order, so first-use order is kept apart in consonants; node
    // numbers depend on it.
    std::map<char, std::vector<int>> leavesOf;
    for (size_t i = 0; i < syllables.size(); ++i) {
        const char c = syllables[i].consonant;
        if (leavesOf.find(c) == leavesOf.end()) consonants.push_back(c);
        leavesOf[c].push_back(int(i));
    }
    // Node 0 is the root, hence one more node than there are consonants.
    const int n1 = int(consonants.size()) + 1;
    const int n2 = int(syllables.size());
    // Node i's links run from ranges[i] up to ranges[i + 1]. For ka, ki, ma the internal ranges
    // are 0 2 2 2, as only the root leads to internal nodes, and the leaf ranges are 0 0 2 3. The
    // second 0 in leafRanges is the root's empty share.
    std::vector<uint16_t> internalRanges{0}, leafRanges{0, 0};
    std::vector<std::pair<uint16_t, uint16_t>> internalLinks, leafLinks;
    for (size_t k = 0; k < consonants.size(); ++k) {
        // A link pairs the phone to be heard with the node it leads to; k + 1 skips the root.
        internalLinks.push_back({uint16_t(PhoneIndex(std::string(1, consonants[k]))), uint16_t(k + 1)});
    }
    internalRanges.push_back(uint16_t(internalLinks.size()));
    for (char c : consonants) {
        // Repeats the same total for each consonant, which gives it an empty range of internal
        // links.
        internalRanges.push_back(uint16_t(internalLinks.size()));
        for (int leaf : leavesOf[c]) {
            // The vowel's phone is looked up together with its consonant. The leaf number is the
            // syllable's index in the list, even though links are grouped by consonant.
            leafLinks.push_back({uint16_t(PhoneIndex(VowelPhone(c, syllables[size_t(leaf)].vowel))),
                                 uint16_t(leaf)});
        }
        leafRanges.push_back(uint16_t(leafLinks.size()));
    }
    Bytes b;
    b.I32(0);  // not read by the recognizer
    b.I32(n2);
    b.I32(n2);  // word ids: one per leaf
    // Both link counts are written before the extra entries are added further down, so they count
    // real links only.
    b.I32(int32_t(internalLinks.size()));
    b.I32(int32_t(leafLinks.size()));
    b.I32(n1);
    b.I32(n2);
    // Each range list has one entry more than there are internal nodes, so the last node has an
    // end too.
    for (uint16_t v : internalRanges) b.U16(v);
    for (uint16_t v : leafRanges) b.U16(v);
    internalLinks.push_back({0, 0});  // the arrays' extra last entry
    leafLinks.push_back({0, 0});
    // Written as pairs, phone first, in the order the ranges refer to; sorting the links would
    // break those ranges.
    for (const auto& [phone, node] : internalLinks) {
        b.U16(phone);
        b.U16(node);
    }
    for (const auto& [phone, node] : leafLinks) {
        b.U16(phone);
        b.U16(node);
    }
    // Three leaves give ranges 0 1 2 3 and ids 0 1 2 0. Each leaf thus holds one word, its own
    // number, and the last 0 only fills the extra entry.
    for (int i = 0; i <= n2; ++i) b.U16(uint16_t(i));  // word ranges
    for (int i = 0; i <= n2; ++i) b.U16(uint16_t(i < n2 ? i : 0));  // word ids
    return b.out;
}

// Sample rate, sample size and window settings come from the program's constants, so the file
// follows them when they change. The paths go in as given, one per line, so they must not contain
// line breaks.
std::string ConfigFileBytes(const ConfigPaths& paths) {
    const std::string lines[] = {
        "Resource WaveAudio",
        "SampleRate " + std::to_string(kSampleRate),
        "BitsPerSample " + std::to_string(kBitsPerSample),
        "",
        "Resource SigProc",
        "WindowSize " + std::to_string(kWindowSize),
        "WindowShift " + std::to_string(kWindowShift),
        "NumMelFilter 24",
        "NumCpestrum 13",
        "",
        "Resource Feature",
        "Feature MFCC,DMFCC,DDMFCC,GAIN,DGAIN,DDGAIN",
        "Dimension 12,12,12,1,1,1",
        "DeltaShift 2",
        "NoiseComp " + paths.noiseComp,
        "",
        "Resource Recognizer",
        "AcousticModel " + paths.acousticModel,
        "Lexicon " + paths.lexicon,
        "TreeLexicon " + paths.treeLexicon,
        "",
        // Measured on the held-out set: beams of 60 hear as well as 100,
        // which lose nothing against open ones, for a tenth less work (40
        // loses syllables of phrases), at most 80 of the
        // tree's 245 states stay active (400 gives the same records), one
        // root token is all a flat unigram ever has, and a syllable's last
        // state must last two frames (the silence model's two states keep
        // one syllable from being heard as two; with three, phrases read
        // without pauses lose a tenth more syllables, with four half as
        // many again: at 252 words a minute one syllable in ten lasts under
        // nine frames) and at most 1.5 s (40 frames cuts the slowest
        // vowels). WeightLM scales look-ahead deltas that a flat unigram
        // keeps at 0 (10, 30, 100 and 300 give the same records).
        "Resource TreeSearch",
        "WeightLM 10.0",
        "ExtraBeamWidth 0.0",
        "BeamWidthAs 60.0",
        "BeamWidthAsLm 60.0",
        "BeamWidthWordEnd 60.0",
        "MaxActiveState 80",
        "MaxWordTransition 8",
        "MinDuration 2",
        "MaxDuration 150",
        "TimeModulo 1",
    };
    std::string out;
    // Each line ends in CR LF, and the empty strings become the blank lines between sections.
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    SafeFileWriter writer;
    if (!writer.Begin(path.c_str())) return false;
    // A failed write returns before Commit, which is reached only once all the bytes have been
    // handed over.
    if (!WriteFully(writer.fd(), bytes.data(), bytes.size())) return false;
    return writer.Commit() != 0;
}

// A file that can't be opened gives an empty string, just as an empty file does, so callers must
// judge by the content.
std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates one level only, so the parent must exist. An existing path counts as success, even if it
// is not a folder.
bool MakeFolder(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

// Writes straight to the path, so a failure can leave a partial file behind.
bool WriteScratchFile(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the expression so that the file is closed even after a short write.
    // Its result counts because buffered bytes may reach the disk only then.
    return fclose(f) == 0 && written;
}
