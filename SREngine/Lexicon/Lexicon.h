// The syllable inventory: every syllable's id (its line in the file) and its
// spelling, with the sentence markers after the last syllable.
#pragma once

#include <cstdint>

#include "HashTable.h"
#include "ObjectMgr.h"

// Ids of the markers are count and count + 1; 0xFFFF means no word, so at
// most this many syllables fit into 16-bit ids.
inline constexpr int kMaxSyllables = 65533;
inline constexpr int kNoWord = 0xFFFF;
// Longest lexicon line.
inline constexpr int kLexiconLineMax = 2047;

struct LexiconEntry {
    uint16_t id;  // 16 bits without a sign: ids run up to 65,532
    char* spelling;
    char* pronunciation;
};

class Lexicon {
public:
    // Sets up the table and pools, then loads the file.
    explicit Lexicon(const char* path);
    ~Lexicon() = default;
    Lexicon(const Lexicon&) = delete;
    Lexicon& operator=(const Lexicon&) = delete;

    // Each line of exactly two tokens (split at blanks and LF; a CR before LF
    // is dropped) adds its syllable; other lines are skipped silently.
    // 0, or -1 (fatal report) when the file cannot be read.
    int LoadOrthographyPool(const char* path);
    // 0, or -1 when the lexicon is full or the spelling is known (reported).
    int AddEntry(const char* spelling, const char* pronunciation);
    // "<s>" for count, "</s>" for count + 1, else the spelling; -1 for any
    // other id. With dst NULL the text's length, else 0 with the text copied
    // (spellings are at most kLexiconLineMax characters).
    int GetSyllable(int id, char* dst) const;
    // The entry of a syllable id, or NULL.
    const LexiconEntry* GetEntry(int id) const;

    int Count() const { return count_; }

private:
    char* CopyString(ObjectMgr& pool, const char* text);

    int32_t count_ = 0;
    HashTable table_;
    ObjectMgr entries_;
    ObjectMgr spellings_;
    ObjectMgr pronunciations_;
};
