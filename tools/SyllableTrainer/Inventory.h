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

// The first kContextStates states of a vowel depend on the consonant before
// it ("a_b" is the "a" of "ba"), where the consonant's place is heard in the
// vowel's onset; its other states, and every codebook, are the vowel's own.
// 0: every vowel is one phone.
inline constexpr int kContextStates = 0;

// The phone that says vowel after consonant.
std::string VowelPhone(char consonant, char vowel);

// "SIL", the consonants and the vowel phones in byte order: a phone's index
// is its recognizer id.
std::vector<std::string> PhoneNames();

// The HMM states of a phone, left to right, by name: phones naming the same
// state share it. The silence model has one (only its last state moves a
// syllable's start on, so a single state puts starts at the onset), stops
// are short at fast rates, vowels long.
std::vector<std::string> StatesOfPhone(const std::string& name);

// The codebook a phone's states weigh: its letter's ("a" for "a_b").
std::string CodebookOfPhone(const std::string& name);

// Gaussians in a codebook: silence has to cover digital zero and every kind
// and level of noise.
int CodebookSize(const std::string& codebook);

// Index of a phone in PhoneNames(), -1 when it is none of them.
int PhoneIndex(const std::string& name);
