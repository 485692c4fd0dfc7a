// What the syllable model set can say: consonant-vowel syllables, their
// phones and the HMM shape of each phone.
#pragma once

#include <string>
#include <vector>

inline constexpr const char* kSilence = "SIL";
inline constexpr const char kConsonants[] = "bmptklnsf";
inline constexpr const char kVowels[] = "aeiou";
inline constexpr int kNumConsonants = sizeof kConsonants - 1;
inline constexpr int kNumVowels = sizeof kVowels - 1;
inline constexpr int kNumSyllables = kNumConsonants * kNumVowels;

struct Syllable {
    std::string spelling;  // "ba"
    char consonant = 0;
    char vowel = 0;
};

// In lexicon order: consonant-major, "ba", "be", ... "fu".
std::vector<Syllable> Syllables();

// With kContextVowels each vowel has a model per consonant before it ("a_b"
// is the "a" of "ba"), its first state taking the consonant's transition.
// Measured on the held-out set it moved festival's syllable error rate from
// 52% to 51% but raised espeak-ng's from 4.9% to 7.9% and the work per frame
// by a sixth, so the vowels are context-free. (Three consonant states
// instead of two changed nothing.)
inline constexpr bool kContextVowels = false;

// The phone that says vowel after consonant.
std::string VowelPhone(char consonant, char vowel);

// "SIL", the consonants and the vowel phones in byte order: a phone's index
// is its recognizer id.
std::vector<std::string> PhoneNames();

// HMM states of a phone: the silence model has one (only its last state moves a
// syllable's start on, so a single state puts starts at the onset), stops are
// short at fast rates, vowels long.
int StatesOfPhone(const std::string& name);

// Gaussians in a phone's codebook, shared by its states: silence has to
// cover digital zero and every kind and level of noise.
int CodebookSize(const std::string& name);

// Index of a phone in PhoneNames(), -1 when it is none of them.
int PhoneIndex(const std::string& name);
