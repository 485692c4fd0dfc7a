// The unigram table of the language model: per word id a log probability and
// a backoff weight, growing in steps of 512 entries.
#pragma once

#include <cstdint>

inline constexpr float kLmNotSet = -30000000.0f;
inline constexpr int kUnigramGrowStep = 512;

struct UnigramEntry {
    float logProb;
    float backoff;
};

class BigramLM {
public:
    BigramLM() = default;
    ~BigramLM();
    BigramLM(const BigramLM&) = delete;
    BigramLM& operator=(const BigramLM&) = delete;

    // Stores p for word w (w >= 0), and b when it is above "not set".
    void SetUnigram(int w, float p, float b);
    // Average, smallest and largest log probability of the entries; -1
    // (reported) when there are none or some are still not set.
    int ComputeAvgMinMaxUnigram();
    // The stored log probability; "not set" for a word outside the table.
    float GetUnigram(int w) const;
    float GetBackoff(int w) const;

    bool HasUnigram() const { return present_ != 0; }
    int NumEntries() const { return numEntries_; }
    int Capacity() const { return capacity_; }
    float Average() const { return average_; }
    float Minimum() const { return minimum_; }
    float Maximum() const { return maximum_; }

private:
    int32_t present_ = 0;
    int32_t numEntries_ = 0;
    int32_t capacity_ = 0;
    UnigramEntry* fUnigramTable = nullptr;
    float average_ = 0.0f;
    float minimum_ = 0.0f;
    float maximum_ = 0.0f;
};
