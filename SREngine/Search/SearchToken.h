// The search's records: the hypotheses of one tree node in one frame, and the
// chain of finished syllables behind each hypothesis.
#pragma once

#include <cstdint>

// A state without a score.
inline constexpr float kInactiveScore = -30000000.0f;
// "More than one syllable below this node".
inline constexpr uint16_t kNoSingleWord = 0xFFFF;

inline bool IsActive(float score) { return score != kInactiveScore; }

// One finished syllable, or a stretch of silence ("<s>"); chains run toward
// the start record, which has no previous record.
struct WordHistory {
    uint16_t word;
    int16_t endFrame;
    int16_t startFrame;
    float score;
    WordHistory* previous;
};

// The key is the leading bytes: the node number alone for a unigram search,
// so every path reaching a node in one frame shares its token.
struct SearchToken {
    uint16_t node;
    uint16_t singleWord;
    int16_t numStates;
    int16_t* start;      // word start frame per state
    int16_t* duration;   // frames since the model was entered
    float* base;         // path score without language-model look-ahead
    float* total;        // path score with it
    WordHistory** history;
};
