// The phone inventory: names sorted in byte order, a phone's id its index.
// "*" stands for any phone and has the fixed id 2047.
#pragma once

#include <cstdint>

inline constexpr int kAnyPhoneId = 2047;
inline constexpr int kMaxPhonemes = 2048;
// Longest name a phone file can give (binary: a length byte); GetPhoneme's
// destination holds this plus its NUL.
inline constexpr int kMaxPhonemeName = 255;
// Text phone files: longest line.
inline constexpr int kPhonemeLineMax = 31;

class PhonemeSet {
public:
    // Reads the phone file; on any failure the set is left with count 0.
    explicit PhonemeSet(const char* path);
    ~PhonemeSet();
    PhonemeSet(const PhonemeSet&) = delete;
    PhonemeSet& operator=(const PhonemeSet&) = delete;

    // 2047 for "*", the id of a known name, else -1.
    int GetPhonemeId(const char* name) const;
    // 0 with the name (or "*") copied to dst, -1 for an id outside the set (reported).
    int GetPhoneme(int id, char* dst) const;
    int GetSilenceId() const { return silenceId_; }
    int Count() const { return count_; }

private:
    bool LoadBinary(class ModelFile& file, const char* path);
    bool LoadText(class ModelFile& file, const char* path);
    bool AddName(const char* name, int length);
    void Clear();

    int32_t silenceId_ = -1;
    int32_t count_ = 0;
    char** names_ = nullptr;  // kMaxPhonemes slots
};
