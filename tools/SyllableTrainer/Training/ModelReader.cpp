/*
 * Parses the four binary files of a model folder into one ModelSet and turns down a folder that
 * departs from the one layout accepted. The files are read in a fixed order because later ones are
 * checked against earlier ones: triphones against the phones, states against the dimension and
 * codebooks the genones set. Values come through Reader, whose failure flag is not raised again
 * once it drops, so a parser can read several fields and judge at the end. A failure in any file
 * empties the ModelSet.
 */
#include "ModelReader.h"

#include <cstdint>
#include <cstring>

#include "ModelWriters.h"

namespace {

constexpr size_t kHeaderBytes = 16;
constexpr int kAnyContext = 2047;
constexpr int32_t kMostItems = 100000;  // phones, genones, states, Gaussians of a sane model

class Reader {
public:
    // A missing file reads as empty and fails here. ok_ is computed from bytes_, so bytes_ must
    // stay declared first.
    explicit Reader(const std::string& path) : bytes_(ReadFileBytes(path)), ok_(bytes_.size() >= kHeaderBytes) {}
    bool Skip(size_t n) {
        if (n > bytes_.size() - at_) return ok_ = false;
        at_ += n;
        return ok_;
    }
    template <typename T>
    T Take() {
        T v{};
        // Compared with the bytes left, which can't wrap because at_ stays within the size.
        if (sizeof v > bytes_.size() - at_) {
            ok_ = false;
            return v;
        }
        // Copied because fields follow one another unpadded and may be misaligned.
        memcpy(&v, bytes_.data() + at_, sizeof v);  // little-endian host, as the writers
        at_ += sizeof v;
        return v;
    }
    // Gives 0 on failure, so loops driven by it do not run.
    int32_t Count() {
        const int32_t n = Take<int32_t>();
        if (n < 0 || n > kMostItems) ok_ = false;
        return ok_ ? n : 0;
    }
    std::vector<float> Floats(size_t n) {
        std::vector<float> out;
        for (size_t i = 0; ok_ && i < n; ++i) out.push_back(Take<float>());
        return out;
    }
    std::string Name(size_t n) {
        // The length leaves out the closing zero, which must be there: a name of length 2 takes 3
        // bytes.
        if (n + 1 > bytes_.size() - at_ || bytes_[at_ + n] != '\0') {
            ok_ = false;
            return {};
        }
        std::string out = bytes_.substr(at_, n);
        at_ += n + 1;
        return out;
    }
    bool Tag(const char* tag) {
        // Compares the tag's own length only; the padding up to 16 bytes is skipped unread.
        if (bytes_.size() < kHeaderBytes || bytes_.compare(0, strlen(tag), tag) != 0) return ok_ = false;
        at_ = kHeaderBytes;
        return ok_;
    }
    // Bytes left over fail the file too.
    bool Done() const { return ok_ && at_ == bytes_.size(); }
    bool ok() const { return ok_; }

private:
    std::string bytes_;
    size_t at_ = 0;
    bool ok_ = false;
};

bool ReadPhones(const std::string& path, ModelSet& out) {
    Reader r(path);
    r.Tag("VREACOUSTICS");
    for (int32_t i = r.Count(); r.ok() && i > 0; --i) out.phones.push_back({r.Name(r.Take<uint8_t>()), {}});
    return r.Done();
}

bool ReadTriphones(const std::string& path, ModelSet& out) {
    Reader r(path);
    r.Tag("VREACOUSTICS");
    if (r.Count() != int32_t(out.phones.size())) return false;
    for (size_t p = 0; r.ok() && p < out.phones.size(); ++p) {
        // Declarators in one declaration are evaluated in order, so the fields are read as they
        // lie in the file.
        const int left = r.Take<int16_t>(), centre = r.Take<int16_t>(), right = r.Take<int16_t>();
        if (left != kAnyContext || right != kAnyContext || centre != int(p)) return false;
        // State ids can't be checked yet, as the states are read later; ReadModelFolder does it at
        // the end.
        for (int32_t n = r.Count(); r.ok() && n > 0; --n) out.phones[p].states.push_back(r.Take<int32_t>());
    }
    return r.Done();
}

bool ReadGenones(const std::string& path, ModelSet& out) {
    Reader r(path);
    r.Tag("VREACOUSTICS");
    for (int32_t g = 0, n = r.Count(); r.ok() && g < n; ++g) {
        const int32_t id = r.Take<int32_t>();
        const int dimension = r.Take<uint8_t>();
        const int start = r.Take<uint8_t>();
        const int gaussians = r.Take<int16_t>();
        // Ids must count up from 0 because they become vector indexes. Dimension 0 means no genone
        // has set it yet.
        if (id != g || start != 0 || gaussians <= 0 || (out.dimension != 0 && dimension != out.dimension)) {
            return false;
        }
        out.dimension = dimension;
        Codebook codebook;
        for (int k = 0; r.ok() && k < gaussians; ++k) {
            TrainedGaussian gauss;
            gauss.mean = r.Floats(size_t(dimension));
            gauss.var = r.Floats(size_t(dimension));
            codebook.push_back(gauss);
        }
        out.codebooks.push_back(codebook);
    }
    return r.Done();
}

bool ReadStates(const std::string& path, ModelSet& out) {
    Reader r(path);
    r.Tag("VREACOUSTICS");
    for (int32_t s = 0, n = r.Count(); r.ok() && s < n; ++s) {
        const int32_t id = r.Take<int32_t>();
        const int streams = r.Take<uint8_t>(), dimension = r.Take<uint8_t>(), streamDimension = r.Take<uint8_t>();
        const float streamWeight = r.Take<float>();
        const int32_t codebook = r.Take<int32_t>(), gaussians = r.Take<int32_t>();
        // Ensures one weight per Gaussian of the codebook. A negative count turns into a huge
        // size_t and fails the match.
        if (id != s || streams != 1 || dimension != out.dimension || streamDimension != out.dimension ||
            streamWeight != 1.0f || codebook < 0 || size_t(codebook) >= out.codebooks.size() ||
            size_t(gaussians) != out.codebooks[size_t(codebook)].size()) {
            return false;
        }
        out.states.push_back({codebook, r.Floats(size_t(gaussians))});
    }
    return r.Done();
}

}  // namespace

bool ReadModelFolder(const std::string& folder, ModelSet& out, std::string& error) {
    // Starts empty, since the parsers append and take dimension 0 as unset.
    out = ModelSet();
    const struct {
        const char* name;
        bool (*read)(const std::string&, ModelSet&);
    } files[] = {{"Phoneme", ReadPhones}, {"Triphone", ReadTriphones}, {"Genone", ReadGenones}, {"State", ReadStates}};
    for (const auto& f : files) {
        if (!f.read(folder + "/" + f.name, out)) {
            error = folder + "/" + f.name + " is not a model file of the set's form";
            out = ModelSet();
            return false;
        }
    }
    for (const PhoneModel& p : out.phones) {
        for (int s : p.states) {
            if (s < 0 || size_t(s) >= out.states.size()) {
                error = folder + "/Triphone names a state the set does not have";
                out = ModelSet();
                return false;
            }
        }
    }
    return true;
}
