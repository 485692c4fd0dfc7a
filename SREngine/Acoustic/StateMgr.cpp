/*
 * Builds the array of states from a text or binary state file and ties each state's streams to
 * genones of the given manager. ReadState picks the loader from the header; both loaders read a
 * state's fields, create it through AddState, link it through SetStreams and, for WIS, pass on its
 * Gaussian weights. Only after loading are sampling rate and weighting compared with the genones'.
 * A failure at any point makes the constructor drop the states read so far.
 */
#include "StateMgr.h"

#include <cstring>
#include <vector>

#include "ListParse.h"
#include "ModelFile.h"
#include "ModelHeader.h"
#include "Report.h"

namespace {

// Smallest binary state record: id, stream count, dimension.
constexpr size_t kMinBinaryState = 6;

// An item line: the name, then at least n values.
template <typename T, typename Parse>
bool ReadItemLine(ModelFile& file, const char* item, int n, T* out, Parse parse) {
    constexpr const char* kTag = "StateMgr::ReadItemLine";
    char line[kStateLineMax];
    char name[kStateLineMax];
    const char* rest = "";
    // Emptied first so that the report below has a valid string to print when no line could be
    // read.
    name[0] = '\0';
    // Blank lines before the item are skipped. The item line must be present even when n is 0.
    if (file.ReadContentLine(line, sizeof line) != ModelFile::Line::kRead ||
        !SplitItemLine(line, name, sizeof name, &rest) || strcmp(name, item) != 0) {
        ReportError(kTag, -1, "Required Item [%s] != Read Item [%s]", item, name);
        return false;
    }
    const int got = parse(rest, n, out);
    if (got != n) {
        ReportError(kTag, -1, "Required numItem [%d] != Read numItem [%d]", n, got);
        return false;
    }
    return true;
}

bool ReadInts(ModelFile& file, const char* item, int n, int32_t* out) {
    return ReadItemLine(file, item, n, out, ParseIntList);
}

bool ReadFloats(ModelFile& file, const char* item, int n, float* out) {
    return ReadItemLine(file, item, n, out, ParseFloatList);
}

}  // namespace

// The manager is kept but not owned, and the states hold pointers to its genones, so it must
// outlive them. A null or empty manager leaves no states, without a report.
StateMgr::StateMgr(const char* path, GenoneMgr* genones) : genones_(genones) {
    if (genones == nullptr || genones->Count() == 0) {
        return;
    }
    if (!ReadState(path)) {
        Clear();
    }
}

StateMgr::~StateMgr() {
    Clear();
}

// count_ covers just the slots AddState has filled, so this also cleans up after a load that
// stopped halfway.
void StateMgr::Clear() {
    for (int s = 0; states_ != nullptr && s < count_; ++s) {
        delete states_[s];
    }
    MemRelease(states_, kStateMgrTag);
    count_ = 0;
}

void StateMgr::ResetCache() {
    for (int s = 0; s < count_; ++s) {
        states_[s]->ResetCache();
    }
}

bool StateMgr::ReadState(const char* path) {
    constexpr const char* kTag = "StateMgr::ReadState";
    ModelFile file;
    if (!file.Open(path)) {
        ReportError(kTag, -1, "open file [%s]\n", path != nullptr ? path : "");
        return false;
    }
    ModelHeader header;
    // HeaderUsable takes the header by reference, so it sees what ReadModelHeader has filled in
    // within the same expression.
    if (!HeaderUsable(ReadModelHeader(file, &header), header, kTag, true)) {
        return false;
    }
    // Must be set before loading: the loaders use it to decide whether Gaussian weights follow,
    // and AddState passes it to each state.
    wig_ = header.wig ? 1 : 0;
    flags_ = header.flags;
    if (!(header.binary ? LoadBinary(file) : LoadText(file))) {
        return false;
    }
    const int32_t ownRate = flags_ & kModelSampleRateMask;
    const int32_t genoneRate = genones_->Flags() & kModelSampleRateMask;
    // Rate bits of 0 mean the file states no rate, and then nothing is compared: 0x1000 against
    // 0x2000 is refused, 0 against 0x2000 passes.
    if (ownRate != 0 && genoneRate != 0 && ownRate != genoneRate) {
        ReportError(kTag, -1, "Sampling rate mismatched [%#x, %#x]\n", ownRate, genoneRate);
        return false;
    }
    // Unlike the rate, the weighting has no unstated value, since 0 means WIS. WIS states over WIG
    // genones are therefore refused, and the reverse too.
    if ((flags_ & kModelWeightingMask) != (genones_->Flags() & kModelWeightingMask)) {
        ReportError(kTag, -1, "Weighting type mismatched\n");
        return false;
    }
    return true;
}

// Callers pass s in rising order from 0, because count_ becomes s + 1 and every slot below it is
// taken as filled.
State* StateMgr::AddState(int s, int id, int dimension, int numStream, const int32_t* dims) {
    State* state = new State(id, dimension, numStream, dims, wig_ != 0);
    if (state == nullptr) {
        return nullptr;
    }
    // Stored and counted before the validity check, so that Clear also frees a state that is
    // refused.
    states_[s] = state;
    count_ = s + 1;
    return state->IsValid() ? state : nullptr;
}

// Has to run before any Gaussian weights are read, because the loaders use numGauss as the number
// of floats to put into a buffer of kMaxNumGaussPerGenone. Streams linked before a failure stay
// linked, but the whole load is then given up.
bool StateMgr::SetStreams(State* state, const float* weights, const int32_t* genoneIds,
                          const int32_t* numGauss, const char* tag) {
    for (int k = 0; k < state->NumStream(); ++k) {
        Genone* genone = genones_->GetGenone(genoneIds[k]);
        if (genone == nullptr) {
            ReportError(tag, -1, "GenoneID [%d] of State %d does not exist", genoneIds[k],
                        state->Id());
            return false;
        }
        if (numGauss[k] < 0 || numGauss[k] > kMaxNumGaussPerGenone) {
            ReportError(tag, -1, "number of Gauss [%d] exceeds limit [%d]", numGauss[k],
                        kMaxNumGaussPerGenone);
            return false;
        }
        state->SetGenone(k, genone);
        state->SetStreamWeight(k, weights[k]);
    }
    return true;
}

bool StateMgr::LoadText(ModelFile& file) {
    const char* tag = wig_ ? "StateMgr::LoadWIGText" : "StateMgr::LoadWISText";
    int count = 0;
    // No state fits in fewer than kMinBinaryState bytes, so a count of 1000 needs at least 6000
    // bytes still to come. This keeps a corrupted count from causing a huge allocation.
    if (!file.ReadKeywordInt("NumState", &count) || count < 0 ||
        static_cast<size_t>(count) > file.Remaining() / kMinBinaryState) {
        ReportError(tag, -1, wig_ ? "fail to get NumState\n" : "fail to get NumState");
        return false;
    }
    states_ = MemArrayFilled<State*>(kStateMgrTag, count, nullptr);
    if (states_ == nullptr) {
        return false;
    }
    int32_t dims[kMaxNumStream], genoneIds[kMaxNumStream], numGauss[kMaxNumStream];
    float streamWeights[kMaxNumStream];
    std::vector<float> weights(kMaxNumGaussPerGenone);
    for (int s = 0; s < count; ++s) {
        int id = -1, numStream = 0, dimension = 0;
        if (!file.ReadKeywordInt("StateID", &id)) {
            ReportError(tag, -1, "data corrupted at [StateID]");
            return false;
        }
        // GetState uses the id as the array index, so ids must run 0, 1, 2 and so on without gaps.
        if (id != s) {
            ReportError(tag, -1, "StateID [%d] error\n", s);
            return false;
        }
        if (!file.ReadKeywordInt("NumStream", &numStream) || numStream < 0) {
            ReportError(tag, -1, "data corrupted at [NumStream]");
            return false;
        }
        // The per-stream arrays above have kMaxNumStream entries, so this must be settled before
        // any list is read into them.
        if (numStream > kMaxNumStream) {
            ReportError(tag, -1, "numStream [%d] exceeds limit [%d]", numStream, kMaxNumStream);
            return false;
        }
        if (!file.ReadKeywordInt("Dimension", &dimension) || dimension < 0 ||
            dimension > kMaxDim) {
            ReportError(tag, -1, "data corrupted at [Dimension]");
            return false;
        }
        // The stream dimensions are needed to construct the state, so this line is read ahead of
        // AddState and the other lists after it.
        if (!ReadInts(file, "DimStream", numStream, dims)) {
            return false;
        }
        State* state = AddState(s, id, dimension, numStream, dims);
        // Evaluation from left to right follows the order of the lines in the file: StreamWeight,
        // GenoneID, NumGaussian. SetStreams needs all three.
        if (state == nullptr || !ReadFloats(file, "StreamWeight", numStream, streamWeights) ||
            !ReadInts(file, "GenoneID", numStream, genoneIds) ||
            !ReadInts(file, "NumGaussian", numStream, numGauss) ||
            !SetStreams(state, streamWeights, genoneIds, numGauss, tag)) {
            return false;
        }
        // WIS files have one GaussWeight line per stream here. WIG files have none, and the next
        // state follows at once.
        for (int k = 0; !wig_ && k < numStream; ++k) {
            if (!ReadFloats(file, "GaussWeight", numGauss[k], weights.data()) ||
                state->SetStream(k, numGauss[k], weights.data()) != 0) {
                return false;
            }
        }
    }
    return true;
}

// A record is the id (4 bytes), stream count and dimension (1 each), then per stream a dimension
// byte, a float weight, an int32 genone id and an int32 Gaussian count. WIS adds the Gaussian
// weights as floats. Two streams with 3 and 4 Gaussians take 6 + 2 + 8 + 8 + 8 + 28 = 60 bytes, or
// 32 in WIG.
bool StateMgr::LoadBinary(ModelFile& file) {
    const char* tag = wig_ ? "StateMgr::LoadWIGBinary" : "StateMgr::LoadWISBinary";
    int32_t count = 0;
    if (!file.ReadInt32(&count) || count < 0 ||
        static_cast<size_t>(count) > file.Remaining() / kMinBinaryState) {
        ReportError(tag, -1, wig_ ? "fail to get NumState" : "fail to get NumState\n");
        return false;
    }
    states_ = MemArrayFilled<State*>(kStateMgrTag, count, nullptr);
    if (states_ == nullptr) {
        return false;
    }
    uint8_t dims[kMaxNumStream];
    int32_t genoneIds[kMaxNumStream], numGauss[kMaxNumStream];
    float streamWeights[kMaxNumStream];
    std::vector<float> weights(kMaxNumGaussPerGenone);
    for (int s = 0; s < count; ++s) {
        int32_t id = -1;
        uint8_t numStream = 0, dimension = 0;
        if (!file.ReadInt32(&id) || !file.ReadUInt8(&numStream) || !file.ReadUInt8(&dimension)) {
            ReportError(tag, -1, "State %d data corrupted", s);
            return false;
        }
        if (id != s) {
            ReportError(tag, -1, "StateID [%d] error\n", s);
            return false;
        }
        // Both counts are unsigned bytes, so only the upper limit needs a test, before the reads
        // below fill the fixed arrays.
        if (numStream > kMaxNumStream) {
            ReportError(tag, -1, "numStream [%d] exceeds limit [%d]", numStream, kMaxNumStream);
            return false;
        }
        if (!file.ReadBytes(dims, numStream) || !file.ReadFloats(streamWeights, numStream) ||
            !file.ReadInt32s(genoneIds, numStream) || !file.ReadInt32s(numGauss, numStream)) {
            ReportError(tag, -1, "State %d data corrupted", s);
            return false;
        }
        int32_t streamDims[kMaxNumStream];
        // Widened because AddState takes int32 dimensions, as the text form delivers them.
        for (int k = 0; k < numStream; ++k) {
            streamDims[k] = dims[k];
        }
        State* state = AddState(s, id, dimension, numStream, streamDims);
        if (state == nullptr || !SetStreams(state, streamWeights, genoneIds, numGauss, tag)) {
            return false;
        }
        for (int k = 0; !wig_ && k < numStream; ++k) {
            // SetStreams has already confined numGauss to the range from 0 to the buffer's size,
            // so the cast and the read stay in bounds.
            if (!file.ReadFloats(weights.data(), static_cast<size_t>(numGauss[k]))) {
                ReportError(tag, -1, "GaussWeight data corrupted in State %d", s);
                return false;
            }
            // For WIS this also fails when the count differs from the genone's own number of
            // Gaussians.
            if (state->SetStream(k, numGauss[k], weights.data()) != 0) {
                return false;
            }
        }
    }
    return true;
}
