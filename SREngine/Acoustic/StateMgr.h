// All HMM output states of the model, indexed by state id, read from the
// state file in any of its header forms over the genones of a GenoneMgr.
#pragma once

#include <cstdint>

#include "GenoneMgr.h"
#include "State.h"

class ModelFile;

inline constexpr char kStateMgrTag[] = "StateMgr";
// Line buffer of text state files.
inline constexpr int kStateLineMax = 8192;

class StateMgr : public TaggedObject<kStateMgrTag> {
public:
    // Reads the file when the genone manager holds genones; on any failure
    // (reported) the manager holds no state.
    StateMgr(const char* path, GenoneMgr* genones);
    ~StateMgr();
    StateMgr(const StateMgr&) = delete;
    StateMgr& operator=(const StateMgr&) = delete;

    int Count() const { return count_; }
    State* GetState(int id) const { return id >= 0 && id < count_ ? states_[id] : nullptr; }
    GenoneMgr* Genones() const { return genones_; }
    bool IsWig() const { return wig_ != 0; }
    int32_t Flags() const { return flags_; }
    void ResetCache();

private:
    bool ReadState(const char* path);
    bool LoadText(ModelFile& file);
    bool LoadBinary(ModelFile& file);
    // State s made and kept (freed with the rest); NULL when it is refused.
    State* AddState(int s, int id, int dimension, int numStream, const int32_t* dims);
    // Each stream's weight, genone (which must exist) and Gaussian count
    // (within the limit); false after a report.
    bool SetStreams(State* state, const float* weights, const int32_t* genoneIds,
                    const int32_t* numGauss, const char* tag);
    void Clear();

    int32_t count_ = 0;
    State** states_ = nullptr;
    GenoneMgr* genones_ = nullptr;
    int32_t wig_ = 0;
    int32_t flags_ = 0;
};
