// Context-dependent phones: each triphone centre(left,right) with its chain
// of states; "*" (2047) as a context stands for any phone.
#pragma once

#include <cstdint>

#include "PhonemeSet.h"
#include "StateMgr.h"

inline constexpr int kMaxStatesPerTriphone = 64;
inline constexpr char kTriphoneTag[] = "Triphone";
inline constexpr char kTriphoneMgrTag[] = "TriphoneMgr";
// The "States" line of a text triphone file.
inline constexpr int kTriphoneStatesLineMax = 255;

struct Triphone : TaggedObject<kTriphoneTag> {
    int16_t left = 0;
    int16_t centre = 0;
    int16_t right = 0;
    int32_t numStates = 0;
    State** states = nullptr;  // borrowed from the StateMgr, in HMM order

    ~Triphone() { MemRelease(states, kTriphoneTag); }
};

class TriphoneMgr : public TaggedObject<kTriphoneMgrTag> {
public:
    // Reads the file when both managers hold entries; on any failure
    // (reported) the manager holds no triphone.
    TriphoneMgr(const char* path, StateMgr* states, PhonemeSet* phones);
    ~TriphoneMgr();
    TriphoneMgr(const TriphoneMgr&) = delete;
    TriphoneMgr& operator=(const TriphoneMgr&) = delete;

    // The first triphone in file order named centre(left,right), or -1.
    int FindTriphone(const char* name) const;
    Triphone* GetTriphone(const char* name) const;
    Triphone* GetTriphone(int index) const {
        return index >= 0 && index < count_ ? triphones_[index] : nullptr;
    }
    int Count() const { return count_; }
    int32_t Flags() const { return flags_; }
    StateMgr* States() const { return states_; }

private:
    bool ReadTriphone(const char* path);
    bool LoadBinary(class ModelFile& file);
    bool LoadText(class ModelFile& file);
    bool MakeTable(int count);
    // A triphone of the given phones and states (which must exist) appended.
    bool Add(int left, int centre, int right, const int32_t* stateIds, int numStates,
             int index);
    void Clear();

    int32_t count_ = 0;
    Triphone** triphones_ = nullptr;
    StateMgr* states_ = nullptr;
    PhonemeSet* phones_ = nullptr;
    int32_t flags_ = 0;
};

// Splits "centre(left,right)" into its three names (each of size bytes);
// false when the name is not of that form or a part does not fit.
bool SplitTriphoneName(const char* name, char* centre, char* left, char* right, size_t size);
