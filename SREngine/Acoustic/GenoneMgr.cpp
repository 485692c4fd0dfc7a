/*
 * Loads a genone file into a table indexed by id. The constructor opens the file, checks the
 * header and picks the text or binary reader. Both readers take the same path: MakeTable allocates
 * the slots for the count just read, then each record goes through AddGenone, SetGaussWeight in
 * WIG models, and SetMean for each Gaussian. Records must come in id order from 0, because the
 * position in the table is the id. The first failure ends the load.
 */
#include "GenoneMgr.h"

#include <cstring>
#include <vector>

#include "ListParse.h"
#include "ModelFile.h"
#include "ModelHeader.h"
#include "Report.h"

namespace {

// Smallest binary genone record: id, dimension, start, Gaussian count.
constexpr size_t kMinBinaryGenone = 8;

// One genone's values as they are read.
struct Scratch {
    // Sized to the limits instead of to a record, so one set of buffers serves the whole load.
    std::vector<float> weights = std::vector<float>(kMaxNumGaussPerGenone);
    std::vector<float> mean = std::vector<float>(kMaxDim);
    std::vector<float> var = std::vector<float>(kMaxDim);
};

}  // namespace

GenoneMgr::GenoneMgr(const char* path) {
    constexpr const char* kTag = "GenoneMgr::GenoneMgr";
    ModelFile file;
    if (!file.Open(path)) {
        ReportError(kTag, -1, "open file [%s]\n", path != nullptr ? path : "");
        return;
    }
    ModelHeader header;
    if (!HeaderUsable(ReadModelHeader(file, &header), header, kTag, false)) {
        return;
    }
    // Must be set before loading: the readers choose the record layout by it, and AddGenone passes
    // it to each genone.
    wig_ = header.wig ? 1 : 0;
    flags_ = header.flags;
    if (!(header.binary ? LoadBinary(file) : LoadText(file))) {
        // A load can fail after some genones were made. Clearing them makes GetGenone return null
        // for every id, while wig_ and flags_ keep the header's values.
        Clear();
    }
}

GenoneMgr::~GenoneMgr() {
    Clear();
}

void GenoneMgr::Clear() {
    for (int g = 0; genones_ != nullptr && g < count_; ++g) {
        delete genones_[g];
    }
    MemRelease(genones_, kGenoneMgrTag);
    count_ = 0;
}

// Bounds the count by the bytes left before allocating: with 80 bytes left, at most 80 / 8 = 10
// genones are accepted. Text records are longer than 8 bytes, so the bound holds for them too. The
// upper limit is kMaxID + 1 because ids start at 0.
bool GenoneMgr::MakeTable(bool read, int count, size_t remaining, const char* tag) {
    if (!read || count < 0 || count > kMaxID + 1 ||
        static_cast<size_t>(count) > remaining / kMinBinaryGenone) {
        ReportError(tag, -1, "Fail to get NumGenone");
        return false;
    }
    genones_ = MemArrayFilled<Genone*>(kGenoneMgrTag, count, nullptr);
    return genones_ != nullptr;
}

Genone* GenoneMgr::AddGenone(int g, int id, int dim, int dimStart, int numGauss) {
    Genone* genone = new Genone(id, dim, dimStart, numGauss, wig_ != 0);
    if (genone == nullptr) {
        return nullptr;
    }
    // Stored before the validity test, so that a refused genone is also within count_ and Clear
    // deletes it.
    genones_[g] = genone;
    // g has to rise by one from 0, since ResetCache follows every slot below count_ without a null
    // test.
    count_ = g + 1;
    return genone->IsValid() ? genone : nullptr;
}

void GenoneMgr::ResetCache() {
    for (int g = 0; g < count_; ++g) {
        genones_[g]->ResetCache();
    }
}

// Takes one content line made of a name and its numbers, and succeeds only if the name equals item
// and the parser returns exactly n. Noun serves only the error message.
bool GenoneMgr::ReadTextValues(ModelFile& file, const char* tag, const char* item,
                               const char* noun, int n, float* out) {
    char line[kGenoneLineMax];
    // As large as line, so the first word of a line always fits.
    char name[kGenoneLineMax];
    const char* rest = nullptr;
    // A line of more than 2047 characters is refused here as well, because it comes back as
    // kTooLong.
    if (file.ReadContentLine(line, sizeof line) != ModelFile::Line::kRead) {
        ReportError(tag, -1, "data corrupted at line number [%s].\n", item);
        return false;
    }
    if (!SplitItemLine(line, name, sizeof name, &rest) || strcmp(name, item) != 0) {
        ReportError(tag, -1, "data corrupted at [%s].\n", item);
        return false;
    }
    if (ParseFloatList(rest, n, out) != n) {
        if (strcmp(item, "GaussWeight") == 0) {
            ReportError(tag, -1, "data corrupted at number of Gaussian of [GaussWeight].\n");
        } else {
            ReportError(tag, -1, "data corrupted at number of %s.\n", noun);
        }
        return false;
    }
    return true;
}

bool GenoneMgr::LoadText(ModelFile& file) {
    const char* tag = wig_ ? "GenoneMgr::LoadWIGText" : "GenoneMgr::LoadWISText";
    int count = 0;
    // Has to be a separate statement: the evaluation order of arguments is unspecified, and
    // Remaining() must be taken after the count is read.
    const bool read = file.ReadKeywordInt("NumGenone", &count);
    if (!MakeTable(read, count, file.Remaining(), tag)) {
        return false;
    }
    Scratch scratch;
    for (int g = 0; g < count; ++g) {
        int id = -1, dim = 0, dimStart = 0, numGauss = 0;
        if (!file.ReadKeywordInt("GenoneID", &id) || id != g) {
            ReportError(tag, -1, "GenoneID [%d] error\n", g);
            return false;
        }
        if (!file.ReadKeywordInt("Dimension", &dim) || dim < 0) {
            ReportError(tag, -1, "[Dimension] corrupted\n");
            return false;
        }
        if (!file.ReadKeywordInt("DimStart", &dimStart) || dimStart < 0) {
            ReportError(tag, -1, "[DimStart] corrupted\n");
            return false;
        }
        if (!file.ReadKeywordInt("NumGaussian", &numGauss) || numGauss < 0) {
            ReportError(tag, -1, "[NumGaussian] corrupted\n");
            return false;
        }
        if (numGauss > kMaxNumGaussPerGenone) {
            ReportError(tag, -1, "numGauss = %d exceed kMaxNumGaussPerGenone = %d\n", numGauss,
                        kMaxNumGaussPerGenone);
            return false;
        }
        // Comes before any values are read, because the constructor refuses a dimension above
        // kMaxDim. That keeps the Mean and Var lines within the scratch buffers.
        Genone* genone = AddGenone(g, id, dim, dimStart, numGauss);
        if (genone == nullptr) {
            return false;
        }
        // The GaussWeight line exists only in WIG files and precedes the first Mean line. The
        // values must be read before SetGaussWeight uses them, which the short-circuit guarantees.
        if (wig_ && (!ReadTextValues(file, tag, "GaussWeight", "Gaussian", numGauss,
                                     scratch.weights.data()) ||
                     genone->SetGaussWeight(numGauss, scratch.weights.data()) != 0)) {
            return false;
        }
        for (int k = 0; k < numGauss; ++k) {
            if (!ReadTextValues(file, tag, "Mean", "mean", dim, scratch.mean.data()) ||
                !ReadTextValues(file, tag, "Var", "var", dim, scratch.var.data()) ||
                genone->SetMean(k, scratch.mean.data(), scratch.var.data(), dim) != 0) {
                return false;
            }
        }
    }
    return true;
}

bool GenoneMgr::LoadBinary(ModelFile& file) {
    const char* tag = wig_ ? "GenoneMgr::LoadWIGBinary" : "GenoneMgr::LoadWISBinary";
    const char* nl = wig_ ? "" : "\n";
    int32_t count = 0;
    const bool read = file.ReadInt32(&count);
    if (!MakeTable(read, count, file.Remaining(), tag)) {
        return false;
    }
    Scratch scratch;
    for (int g = 0; g < count; ++g) {
        int32_t id = -1;
        // One byte each, so a dimension is at most 255 and fits the scratch buffers of 256 floats.
        uint8_t dim = 0, dimStart = 0;
        int16_t numGauss = 0;
        // Reads the 4 + 1 + 1 + 2 bytes that kMinBinaryGenone counts. A short read, an id out of
        // order and a negative Gaussian count share one message.
        if (!file.ReadInt32(&id) || !file.ReadUInt8(&dim) || !file.ReadUInt8(&dimStart) ||
            !file.ReadInt16(&numGauss) || id != g || numGauss < 0) {
            ReportError(tag, -1, "GenoneID [%d] error%s", g, nl);
            return false;
        }
        if (numGauss > kMaxNumGaussPerGenone) {
            ReportError(tag, -1, "numGauss = %d exceed kMaxNumGaussPerGenone = %d%s", numGauss,
                        kMaxNumGaussPerGenone, nl);
            return false;
        }
        Genone* genone = AddGenone(g, id, dim, dimStart, numGauss);
        if (genone == nullptr) {
            return false;
        }
        // Weights lie between the record's fixed part and its means. A WIG record with 2 Gaussians
        // of dimension 3 takes 8 + 2 * 4 + 2 * (12 + 12) = 64 bytes.
        if (wig_) {
            if (!file.ReadFloats(scratch.weights.data(), static_cast<size_t>(numGauss))) {
                ReportError(tag, -1, "Fail to get GaussWeight of Genone [%d]", g);
                return false;
            }
            if (genone->SetGaussWeight(numGauss, scratch.weights.data()) != 0) {
                return false;
            }
        }
        for (int k = 0; k < numGauss; ++k) {
            if (!file.ReadFloats(scratch.mean.data(), dim)) {
                ReportError(tag, -1, "data corrupted at number of mean in GenoneID [%d]\n", g);
                return false;
            }
            if (!file.ReadFloats(scratch.var.data(), dim)) {
                ReportError(tag, -1, "data corrupted at number of var in GenoneID [%d]\n", g);
                return false;
            }
            if (genone->SetMean(k, scratch.mean.data(), scratch.var.data(), dim) != 0) {
                return false;
            }
        }
    }
    return true;
}
