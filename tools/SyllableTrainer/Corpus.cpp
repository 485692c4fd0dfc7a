/*
 * Turns a list of syllables into a labelled recording, and a wave into feature vectors.
 * MakeUtterance has the syllables spoken, passes the speech through scratch files to a sox process
 * for resampling, pads it with silence and adds noise. It then converts the synthesiser's phoneme
 * marks into sample spans and refuses the result unless they follow the expected syllable pattern.
 * ExtractFeatures works from a wave path, so samples have to be stored, as WriteWave does, before
 * it can read them.
 */
#include "Corpus.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "Feature.h"
#include "FileIo.h"
#include "Inventory.h"
#include "ModelWriters.h"
#include "SpeechSynth.h"
#include "TempFile.h"

// POSIX leaves this declaration to the program; posix_spawnp hands it on as sox's environment.
extern char** environ;

namespace {

constexpr int kPadMs = 300;  // silence added before and after the speech
// Largest value of one draw either way. NoiseFloor adds four draws, so a sample stays within 24
// steps, with an RMS of about 7.5, or roughly -73 dBFS.
constexpr int kNoiseLevel = 6;

// A temporary file of the scratch folder, removed when it goes.
class ScratchFile {
public:
    // The file is created and closed again to reserve its name. On failure the path stays empty,
    // which the caller has to check.
    ScratchFile(const std::string& folder, const char* suffix) {
        char name[4096];
        const std::string dir = folder + "/";
        const int fd = CreateUniqueFile(dir.c_str(), "syl", suffix, name, sizeof name);
        if (fd >= 0) {
            close(fd);
            path_ = name;
        }
    }
    ~ScratchFile() {
        if (!path_.empty()) unlink(path_.c_str());
    }
    // A copy would unlink the same file a second time, perhaps while the other object still uses
    // it.
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Writes bare samples in the machine's byte order. There is no header, so rate, width and channels
// must be told to sox on its command line.
bool WriteRaw(const std::string& path, const std::vector<int16_t>& samples) {
    return WriteWholeFile(path, std::string(reinterpret_cast<const char*>(samples.data()),
                                            samples.size() * sizeof(int16_t)));
}

bool ReadRaw(const std::string& path, std::vector<int16_t>& samples) {
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    int16_t buffer[4096];
    size_t n;
    samples.clear();
    while ((n = fread(buffer, sizeof(int16_t), 4096, f)) > 0) samples.insert(samples.end(), buffer, buffer + n);
    fclose(f);
    return true;
}

// sox with an argument vector: no shell ever sees the paths.
bool Resample(const std::string& in, int fromRate, const std::string& out) {
    const std::string from = std::to_string(fromRate), to = std::to_string(kSampleRate),
                      bits = std::to_string(kBitsPerSample);
    // Raw data describes itself on neither side, so the format is spelled out for input and
    // output. "-R" keeps the dither's random numbers the same from run to run.
    std::vector<std::string> args = {"sox", "-R", "-V1", "-t", "raw", "-r", from, "-e", "signed-integer",
                                     "-b", "16", "-c", "1", in, "-t", "raw", "-r", to, "-e",
                                     "signed-integer", "-b", bits, "-c", "1", out, "rate", to, "dither"};
    std::vector<char*> argv;
    // The pointers refer to the strings in args, so args must stay unchanged until the spawn; the
    // null pointer ends the vector.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, "sox", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    // Waiting makes the output file complete before it is read, and reaps the child.
    if (waitpid(pid, &status, 0) != pid) return false;
    // A sox ended by a signal counts as a failure, like a nonzero exit status.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Double brackets mark phoneme input for espeak-ng, and the apostrophe stresses the vowel after
// it. Syllables m-a and p-o become "[[m'a]], [[p'o]].", where the comma asks for the pause that
// MakeUtterance later expects between them.
std::string PhonemeText(const UtteranceSpec& spec, const std::vector<Syllable>& syllables) {
    std::string text;
    for (size_t i = 0; i < spec.syllables.size(); ++i) {
        const Syllable& s = syllables[size_t(spec.syllables[i])];
        text += std::string("[[") + s.consonant + "'" + s.vowel + "]]";
        text += i + 1 < spec.syllables.size() ? ", " : ".";
    }
    return text;
}

}  // namespace

std::vector<int16_t> NoiseFloor(size_t count, uint32_t seed) {
    std::vector<int16_t> out(count);
    // Adding 1 gives seed 0 a nonzero state; an xorshift generator started at zero would stay
    // there.
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < count; ++i) {
        int sum = 0;
        for (int k = 0; k < 4; ++k) {  // near-Gaussian: a sum of uniforms
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            // The remainder runs from 0 to 12, which the subtraction centres on zero as -6 to 6.
            sum += int(x % (2 * kNoiseLevel + 1)) - kNoiseLevel;
        }
        out[i] = int16_t(sum);
    }
    return out;
}

// The spec's syllable ids index the lexicon unchecked, so they must be valid. Samples and spans
// are stored before the last check, so out is usable only when this returns true.
bool MakeUtterance(const UtteranceSpec& spec, const std::string& scratchFolder, int noiseSeed,
                   Utterance& out, std::string& error) {
    const std::vector<Syllable> syllables = Syllables();
    RawSpeech raw;
    if (!SynthesizeRaw(PhonemeText(spec, syllables), spec.voice.c_str(), spec.wordsPerMinute, true, raw)) {
        error = "espeak-ng gave no speech for voice " + spec.voice;
        return false;
    }
    ScratchFile in(scratchFolder, ".raw"), resampled(scratchFolder, ".raw");
    std::vector<int16_t> speech;
    // The steps run left to right and stop at the first failure, so sox starts only once its input
    // is written.
    if (in.Path().empty() || resampled.Path().empty() || !WriteRaw(in.Path(), raw.samples) ||
        !Resample(in.Path(), raw.sampleRate, resampled.Path()) || !ReadRaw(resampled.Path(), speech)) {
        error = "sox could not resample the speech";
        return false;
    }
    const int32_t pad = kPadMs * kSampleRate / 1000;
    out.spec = spec;
    out.samples.assign(size_t(pad), 0);
    out.samples.insert(out.samples.end(), speech.begin(), speech.end());
    out.samples.insert(out.samples.end(), size_t(pad), 0);
    const std::vector<int16_t> noise = NoiseFloor(out.samples.size(), uint32_t(noiseSeed));
    for (size_t i = 0; i < out.samples.size(); ++i) {
        // The sum is formed as int, so it can pass the 16-bit range before the clamp: 32760 + 20
        // is stored as 32767.
        out.samples[i] = int16_t(std::clamp(out.samples[i] + noise[i], -32768, 32767));
    }

    // Phone spans from the synthesiser's marks; anything not in the
    // inventory (its pauses) is silence.
    const int silence = PhoneIndex(kSilence);
    out.phones.assign(1, {silence, 0, pad});
    for (const PhonemeMark& mark : raw.phonemes) {
        int phone = PhoneIndex(mark.name);
        if (phone < 0 || mark.name == kSilence) phone = silence;
        // Marks count milliseconds from the start of the speech, so the leading pad is added. The
        // integer division is exact only for a sample rate that is a multiple of 1000.
        const int32_t at = pad + mark.startMs * (kSampleRate / 1000);
        PhoneSpan& last = out.phones.back();
        // Consecutive silences merge by leaving the earlier span open; a repeated phone other than
        // silence still gets its own span.
        if (phone == last.phone && phone == silence) continue;
        // A mark that lies before the current span's start closes it with zero length, so spans do
        // not run backwards. The next span begins where this one ends, which leaves no gaps.
        last.end = std::max(last.start, at);
        // The push may move the vector's storage, so last must not be used after it.
        out.phones.push_back({phone, last.end, last.end});
    }
    // Without a closing pause mark the last phone ends where the speech does, before the trailing
    // pad, which becomes a silence span. Its end of 0 is replaced just below.
    if (out.phones.back().phone != silence) {
        out.phones.back().end = int32_t(out.samples.size()) - pad;
        out.phones.push_back({silence, out.phones.back().end, 0});
    }
    out.phones.back().end = int32_t(out.samples.size());

    // The marks must be silence, then consonant, vowel, silence per syllable.
    std::vector<int> expected{silence};
    // Two syllables m-a and p-o expect silence, m, a, silence, p, o, silence. A missing pause or
    // an extra phone therefore rejects the utterance.
    for (int id : spec.syllables) {
        expected.push_back(PhoneIndex(std::string(1, syllables[size_t(id)].consonant)));
        expected.push_back(PhoneIndex(std::string(1, syllables[size_t(id)].vowel)));
        expected.push_back(silence);
    }
    std::vector<int> got;
    for (const PhoneSpan& p : out.phones) got.push_back(p.phone);
    if (got != expected) {
        error = "the synthesiser's phonemes do not match the syllables (voice " + spec.voice + ")";
        return false;
    }
    return true;
}

bool WriteWave(const std::string& path, const std::vector<int16_t>& samples) {
    const uint32_t data = uint32_t(samples.size() * 2);
    // The RIFF size leaves out the first 8 of the 44 header bytes, hence 36: 1000 samples give
    // 2000 data bytes and a RIFF size of 2036.
    const uint32_t riff = data + 36, fmt = 16, rate = kSampleRate, bytesPerSec = kSampleRate * 2;
    const uint16_t tag = 1, channels = 1, align = 2, bits = 16;
    std::string bytes = "RIFF";
    const auto put = [&bytes](const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); };
    put(&riff, 4);
    bytes += "WAVEfmt ";
    put(&fmt, 4);
    put(&tag, 2);
    put(&channels, 2);
    put(&rate, 4);
    put(&bytesPerSec, 4);
    put(&align, 2);
    put(&bits, 2);
    bytes += "data";
    put(&data, 4);
    put(samples.data(), data);
    return WriteWholeFile(path, bytes);
}

// After a successful load each way out calls DeleteTempWave; a failure in the first two steps
// returns without it.
bool ExtractFeatures(Feature& feature, const std::string& wavePath, FeatureFrames& out) {
    if (feature.ComputeCepMean(wavePath.c_str()) != 0 || feature.LoadWaveFile(wavePath.c_str()) != 0) {
        return false;
    }
    std::vector<float> v(size_t(feature.TotalDimension()));
    int position = 0;
    int last = -1;
    // The run's wait for the speech start: -1 until the vector that ends it.
    int r;
    while ((r = feature.GetFeatureVector(0, v.data(), &position)) == -1) {
        // Two waits in a row at the same position mean no more progress, so the loop gives up
        // instead of spinning forever. Starting last at -1 keeps a first position of 0 from
        // looking like a stall.
        if (position == last) {
            feature.DeleteTempWave();
            return false;
        }
        last = position;
    }
    // Converts a sample position into a frame number: position 1600 with a shift of 160 is frame
    // 10.
    out.firstFrame = position / feature.FrameShift();
    out.vectors.clear();
    while (r == 0) {
        // Stores a copy, because the next call writes into the same buffer. A first result other
        // than 0 or -1 leaves vectors empty, and the function still returns true.
        out.vectors.push_back(v);
        r = feature.GetFeatureVector(0, v.data(), &position);
    }
    feature.DeleteTempWave();
    return true;
}
