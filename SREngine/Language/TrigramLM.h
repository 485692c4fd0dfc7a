// The language model the search holds. The recognizer reads no model file:
// it fills a flat unigram, so only the unigram level exists.
#pragma once

#include "BigramLM.h"
#include "TaggedMemory.h"

inline constexpr char kTrigramLMTag[] = "TrigramLM";

class TrigramLM : public TaggedObject<kTrigramLMTag> {
public:
    TrigramLM() = default;
    TrigramLM(const TrigramLM&) = delete;
    TrigramLM& operator=(const TrigramLM&) = delete;

    BigramLM* Bigram() { return &bigram_; }
    const BigramLM* Bigram() const { return &bigram_; }
    // 1 (unigram) once a unigram is stored, else 0.
    int Order() const { return bigram_.HasUnigram() ? 1 : 0; }
    // A word's score: its unigram log probability, at most 0.0.
    float WordScore(int w) const {
        const float p = bigram_.GetUnigram(w);
        return p > 0.0f ? 0.0f : p;
    }

private:
    BigramLM bigram_;
};
